// SPDX-License-Identifier: MIT
// Dispatch of one command line over several Qt Test objects.
#include "TestObjects.h"

#include <QByteArray>
#include <QMetaMethod>
#include <QTest>
#include <cstdio>
#include <cstring>

namespace mailvane::test {

namespace {

// Set by NoteSkipped and read once at the end of RunTestObjects. Nothing here clears it, so once
// set it stays set for the rest of the process.
bool g_skipped = false;

// Options of QTest that take a value (its name is not a function name).
bool TakesValue(const char* option) {
    // When a name appears here, the argument after it is its value. It is neither a test function
    // name nor an option of its own, so it is skipped when names are collected and kept when an
    // object's arguments are built.
    for (const char* name : {"-o", "-eventdelay", "-keydelay", "-mousedelay", "-maxwarnings",
                             "-platform", "-repeat", "-callgrind", "-perfcounter"})
        if (std::strcmp(option, name) == 0)
            return true;
    return false;
}

// Looks only at methods declared in the object's most-derived class (from methodOffset on). A
// private slot with this name counts as a match whatever its parameters.
bool HasTestFunction(const QObject* object, const QByteArray& name) {
    const QMetaObject* meta = object->metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.access() == QMetaMethod::Private && method.methodType() == QMetaMethod::Slot &&
            method.name() == name)
            return true;
    }
    return false;
}

} // namespace

// Marks that a test was skipped. RunTestObjects then reports kSkippedExitCode, provided nothing
// failed and test names were given.
void NoteSkipped() {
    g_skipped = true;
}

// QTest prints the list itself and ends the process after the first object,
// so the listing of all of them is done here, in its format.
static int ListTestFunctions(const std::vector<QObject*>& objects) {
    // QTest calls these four slots around the tests, so they are not listed as test functions.
    static const QByteArrayList kNotTests = {"initTestCase", "cleanupTestCase", "init", "cleanup"};
    for (const QObject* object : objects) {
        const QMetaObject* meta = object->metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            const QByteArray name = method.name();
            // Only private slots with no parameters that are not "_data" functions are listed.
            // These are the slots QTest runs as test functions.
            if (method.access() != QMetaMethod::Private ||
                method.methodType() != QMetaMethod::Slot || method.parameterCount() != 0 ||
                kNotTests.contains(name) || name.endsWith("_data"))
                continue;
            // Prints one name per line followed by "()", the format QTest uses for -functions.
            std::printf("%s()\n", name.constData());
        }
    }
    return 0;
}

int RunTestObjects(const std::vector<QObject*>& objects, int argc, char** argv) {
    // -functions anywhere on the command line lists every object's tests and runs none of them.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-functions") == 0)
            return ListTestFunctions(objects);
    std::vector<QByteArray> names;
    for (int i = 1; i < argc; ++i) {
        // Options are skipped, and so is the value of an option that takes one. For example, in
        // "-o out.txt foo" only "foo" is collected.
        if (argv[i][0] == '-') {
            if (TakesValue(argv[i]))
                ++i;
            continue;
        }
        QByteArray name(argv[i]);
        // QTest accepts "function:tag" to pick one data row. Only the part before the colon is
        // used to look up the function.
        if (const qsizetype colon = name.indexOf(':'); colon >= 0)
            name.truncate(colon);
        names.push_back(name);
    }
    int failed = 0;
    for (QObject* object : objects) {
        // With no names given, every object runs. Otherwise an object runs only if it declares at
        // least one of the names; once one matches, the rest are not looked up.
        bool wanted = names.empty();
        for (const QByteArray& name : names)
            wanted = wanted || HasTestFunction(object, name);
        if (!wanted)
            continue;
        if (names.empty()) {
            // With no names, the whole command line goes to each object unchanged.
            failed += QTest::qExec(object, argc, argv);
            continue;
        }
        // Only this object's own names go to it; QTest refuses unknown ones.
        std::vector<char*> own;
        // The program name comes first, as QTest expects in argv[0].
        own.push_back(argv[0]);
        for (int i = 1; i < argc; ++i) {
            if (argv[i][0] == '-') {
                own.push_back(argv[i]);
                // The value is kept only when one follows. A value-taking option given last on the
                // line is passed alone.
                if (TakesValue(argv[i]) && i + 1 < argc)
                    own.push_back(argv[++i]);
                continue;
            }
            QByteArray name(argv[i]);
            if (const qsizetype colon = name.indexOf(':'); colon >= 0)
                name.truncate(colon);
            // The original argument is passed, so a ":tag" suffix still reaches QTest. Names that
            // belong to other objects are left out.
            if (HasTestFunction(object, name))
                own.push_back(argv[i]);
        }
        failed += QTest::qExec(object, static_cast<int>(own.size()), own.data());
    }
    // The skip code is returned only when no test failed, a skip was noted, and names were given.
    // A full run with skips still returns the failure count, 0.
    if (failed == 0 && g_skipped && !names.empty())
        return kSkippedExitCode;
    return failed;
}

} // namespace mailvane::test
