// SPDX-License-Identifier: MIT
// Runs a batch of HTTP requests against one PHP version compiled to
// WebAssembly (@php-wasm/node), all in this one process, and prints what
// each request gave: status, headers, body, the mails handed to sendmail
// and everything PHP logged.
//
//   node php-wasm-runner.mjs --php 8.3 [--batch FILE] [--out FILE] [--instances N]
//
// The batch (JSON, from FILE or standard input):
//   { "docroot": "/host/folder",            served as /srv/www
//     "profiles": { "NAME": { "ini": { "display_errors": "1", ... } } },
//     "requests": [ { "id": "...", "profile": "NAME", "script": "form.php",
//                     "uri": "/form.php?x=1", "method": "POST",
//                     "headers": { "content-type": "..." }, "body_b64": "...",
//                     "remote_addr": "127.0.0.1",
//                     "sendmail": { "mode": "capture" | "exit" | "signal",
//                                   "code": 1, "signal": 1 } } ] }
//
// php.ini settings take effect when a runtime starts, so each profile gets
// its own runtimes (up to N of them, default 6: a request that sends mail
// spends most of its time in the runtime's polling of the mail program, and
// the runtimes' waits overlap).
//
// Exit status: 0 when the batch ran (the results say how each request went),
// 77 when the version can't be loaded here ({"loaded": false, "reason": ...}
// is printed), 2 for a malformed batch or command line.
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const SKIP_EXIT = 77;
const WEB_ROOT = '/srv/www';
const ERROR_LOG = '/tmp/php-errors.log';
// What mail() runs; the spawn handler stands in for it whatever its name.
const SENDMAIL_PATH = '/usr/sbin/sendmail -t -i';
const REQUEST_TIMEOUT_MS = 120000;

function usage(message) {
    process.stderr.write(`php-wasm-runner: ${message}\n` +
                         'usage: node php-wasm-runner.mjs --php VERSION [--batch FILE] ' +
                         '[--out FILE] [--instances N]\n');
    process.exit(2);
}

function parseArguments(argv) {
    const options = { php: null, batch: null, out: null, instances: 6 };
    for (let i = 0; i < argv.length; i += 2) {
        const value = argv[i + 1];
        if (value === undefined)
            usage(`${argv[i]} needs a value`);
        switch (argv[i]) {
        case '--php': options.php = value; break;
        case '--batch': options.batch = value; break;
        case '--out': options.out = value; break;
        case '--instances': options.instances = Math.max(1, parseInt(value, 10) || 1); break;
        default: usage(`unknown option ${argv[i]}`);
        }
    }
    if (!options.php)
        usage('--php is required');
    return options;
}

function emit(options, result) {
    const text = JSON.stringify(result);
    if (options.out)
        writeFileSync(options.out, text);
    else
        process.stdout.write(text + '\n');
}

function cannotLoad(options, reason) {
    emit(options, { loaded: false, version: options.php, reason });
    process.exit(SKIP_EXIT);
}

// "20.10.0" <= "20.20.2"?
function versionAtLeast(have, need) {
    const a = have.split('.').map(Number);
    const b = need.split('.').map(Number);
    for (let i = 0; i < 3; ++i) {
        if ((a[i] || 0) !== (b[i] || 0))
            return (a[i] || 0) > (b[i] || 0);
    }
    return true;
}

// The 3.1 line of the packages has no PHP before 7.4; the 3.0 line (npm
// alias php-wasm-node-3.0) still has 7.2 and 7.3. Its modules are taken
// from where that package resolves them, so that PHP, the loader and the
// spawn helper come from the same line.
const OLDER_LINE = { '7.2': 'php-wasm-node-3.0', '7.3': 'php-wasm-node-3.0' };

// The packages resolve from tests/node_modules (npm ci in tests/).
async function loadPackages(options) {
    const here = dirname(fileURLToPath(import.meta.url));
    const top = createRequire(join(here, 'php-wasm-runner.mjs'));
    const nodePackage = OLDER_LINE[options.php] || '@php-wasm/node';
    let manifestPath;
    try {
        manifestPath = top.resolve(`${nodePackage}/package.json`);
    } catch (e) {
        cannotLoad(options, `${nodePackage} is not installed: run "npm ci" in tests/ ` +
                                '(make test does)');
    }
    const manifest = JSON.parse(readFileSync(manifestPath, 'utf8'));
    const needed = (manifest.engines && manifest.engines.node || '').replace(/^>=\s*/, '');
    if (needed && !versionAtLeast(process.versions.node, needed))
        cannotLoad(options, `Node ${process.versions.node} is older than the ${needed} that ` +
                                `@php-wasm/node ${manifest.version} needs`);
    try {
        if (OLDER_LINE[options.php]) {
            const local = createRequire(manifestPath);
            return {
                universal: local('@php-wasm/universal'),
                node: local(dirname(manifestPath)),
                util: local('@php-wasm/util'),
                packageVersion: manifest.version,
            };
        }
        const universal = await import('@php-wasm/universal');
        const node = await import('@php-wasm/node');
        const util = await import('@php-wasm/util');
        return { universal, node, util, packageVersion: manifest.version };
    } catch (e) {
        cannotLoad(options, `the @php-wasm packages can't be loaded: ${e.message}`);
    }
}

// The words /bin/sh makes of a command line without expansions: PHP's
// mail() hands the sendmail command, its extra parameters passed through
// escapeshellcmd(), to popen().
export function shellWords(line) {
    const words = [];
    let word = null;
    for (let i = 0; i < line.length; ++i) {
        const c = line[i];
        if (c === ' ' || c === '\t' || c === '\n') {
            if (word !== null)
                words.push(word);
            word = null;
            continue;
        }
        word = word === null ? '' : word;
        if (c === '\\') {
            if (i + 1 < line.length)
                word += line[++i];
        } else if (c === "'") {
            const end = line.indexOf("'", i + 1);
            const stop = end < 0 ? line.length : end;
            word += line.slice(i + 1, stop);
            i = stop;
        } else if (c === '"') {
            for (++i; i < line.length && line[i] !== '"'; ++i) {
                if (line[i] === '\\' && '$`"\\\n'.includes(line[i + 1] || ''))
                    ++i;
                word += line[i];
            }
        } else {
            word += c;
        }
    }
    if (word !== null)
        words.push(word);
    return words;
}

// One running PHP with its own php.ini, taking one request at a time.
class Runtime {
    constructor(php, spawn) {
        this.php = php;
        this.current = null;
        php.setSpawnHandler((command, args = [], processOptions = {}) => {
            const argv = Array.isArray(command) ? command
                         : args.length ? [command, ...args] : shellWords(command);
            return spawn(argv, [], processOptions);
        });
    }

    // The program mail() started: keeps what it writes to standard input,
    // then ends the way the request asked. The runtime takes the number
    // given to exit() as the raw wait status, so an exit code goes in the
    // high byte and a signal in the low bits, as the kernel reports them.
    async sendmail(argv, processApi) {
        const request = this.current;
        const chunks = [];
        processApi.on('stdin', (data) => chunks.push(Buffer.from(data)));
        const stdin = processApi.childProcess.stdin;
        if (!stdin.ended)
            await new Promise((resolve) => stdin.once('finish', resolve));
        const how = (request && request.sendmail) || { mode: 'capture' };
        const mail = { argv, data_b64: Buffer.concat(chunks).toString('base64'), mode: how.mode };
        if (request)
            request.mails.push(mail);
        let status = 0;
        if (how.mode === 'exit')
            status = ((how.code === undefined ? 1 : how.code) & 0xff) << 8;
        else if (how.mode === 'signal')
            status = (how.signal === undefined ? 1 : how.signal) & 0x7f;
        processApi.exit(status);
    }

    async run(request) {
        const php = this.php;
        if (php.fileExists(ERROR_LOG))
            php.unlink(ERROR_LOG);
        const record = { id: request.id, mails: [], sendmail: request.sendmail };
        this.current = record;
        const server = { REMOTE_ADDR: request.remote_addr || '127.0.0.1' };
        const headers = { ...(request.headers || {}) };
        const body = request.body_b64 ? new Uint8Array(Buffer.from(request.body_b64, 'base64'))
                                      : undefined;
        let response;
        let timer;
        try {
            response = await Promise.race([
                php.run({
                    scriptPath: `${WEB_ROOT}/${request.script}`,
                    relativeUri: request.uri || `/${request.script}`,
                    method: request.method || 'GET',
                    headers,
                    body,
                    $_SERVER: server,
                }),
                new Promise((_, reject) => {
                    timer = setTimeout(() => reject(new Error('request timed out')),
                                       REQUEST_TIMEOUT_MS);
                }),
            ]);
        } catch (e) {
            // A fatal error ends the run with a response attached.
            response = e && e.response;
            record.failure = String(e && e.message || e);
        } finally {
            clearTimeout(timer);
            this.current = null;
        }
        if (response) {
            record.status = response.httpStatusCode;
            record.headers = response.headers;
            record.body_b64 = Buffer.from(response.bytes).toString('base64');
            record.stderr = response.errors || '';
            record.exit_code = response.exitCode;
        }
        record.log = php.fileExists(ERROR_LOG) ? php.readFileAsText(ERROR_LOG) : '';
        return record;
    }
}

async function startRuntime(packages, version, ini, docroot) {
    const { universal, node, util } = packages;
    const php = new universal.PHP(
        await node.loadNodeRuntime(version, { emscriptenOptions: { processId: 1 } }));
    await universal.setPhpIniEntries(php, {
        sendmail_path: SENDMAIL_PATH,
        log_errors: '1',
        error_log: ERROR_LOG,
        ...ini,
    });
    php.mkdirTree(WEB_ROOT);
    await php.mount(WEB_ROOT, node.createNodeFsMountHandler(docroot));
    let runtime;
    const spawn = util.createSpawnHandler((argv, processApi) => runtime.sendmail(argv, processApi));
    runtime = new Runtime(php, spawn);
    return runtime;
}

async function main() {
    const options = parseArguments(process.argv.slice(2));
    let batch;
    try {
        batch = JSON.parse(readFileSync(options.batch || 0, 'utf8'));
    } catch (e) {
        usage(`the batch can't be read: ${e.message}`);
    }
    if (!batch || !Array.isArray(batch.requests) || typeof batch.docroot !== 'string')
        usage('the batch needs "docroot" and "requests"');
    const packages = await loadPackages(options);
    const profiles = batch.profiles || {};
    const started = Date.now();

    // Requests of one profile share its runtimes, in the batch's order for
    // each runtime.
    const queues = new Map();
    for (const [index, request] of batch.requests.entries()) {
        const profile = request.profile || 'default';
        if (!queues.has(profile))
            queues.set(profile, []);
        queues.get(profile).push(index);
    }
    let phpVersion = null;
    const results = new Array(batch.requests.length);
    for (const [profile, indexes] of queues) {
        const ini = (profiles[profile] && profiles[profile].ini) || {};
        // Starting a runtime costs about as much as a hundred requests.
        const count = Math.min(options.instances, Math.ceil(indexes.length / 100));
        let runtimes;
        try {
            runtimes = await Promise.all(Array.from(
                { length: count }, () => startRuntime(packages, options.php, ini, batch.docroot)));
            const probe = await runtimes[0].php.run({ code: '<?php echo PHP_VERSION;' });
            phpVersion = probe.text;
        } catch (e) {
            cannotLoad(options, `PHP ${options.php} of @php-wasm/node ` +
                                    `${packages.packageVersion} did not start: ${e.message}`);
        }
        let next = 0;
        await Promise.all(runtimes.map(async (runtime) => {
            while (next < indexes.length) {
                const index = indexes[next++];
                results[index] = await runtime.run(batch.requests[index]);
            }
        }));
        for (const runtime of runtimes)
            runtime.php.exit();
    }
    emit(options, {
        loaded: true,
        version: options.php,
        php_version: phpVersion,
        package_version: packages.packageVersion,
        node_version: process.versions.node,
        seconds: (Date.now() - started) / 1000,
        results,
    });
    // The runtimes leave timers behind; nothing is pending once the
    // results are written.
    process.exit(0);
}

main().catch((e) => {
    process.stderr.write(`php-wasm-runner: ${e && e.stack || e}\n`);
    process.exit(1);
});
