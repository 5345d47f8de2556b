# SPDX-License-Identifier: MIT
"""Checks HTML pages with the Nu HTML checker and with axe-core in Chromium.

Vnu(pages) runs the checker (npm's vnu-jar, on the system's Java) once over
files or URLs; AxeChecker(driver) runs axe-core in a Selenium-driven
Chromium over a loaded page; CheckPages does both over a list of pages.
Missing is raised when Java, the npm packages or Chromium are missing.
"""

import json
import os
import shutil
import subprocess
import tempfile

from .common import PidsInSession

HERE = os.path.dirname(os.path.abspath(__file__))
NODE_MODULES = os.environ.get("MAILVANE_NODE_MODULES",
                              os.path.join(HERE, "..", "..", "node_modules"))
JAVA = os.environ.get("MAILVANE_JAVA") or shutil.which("java") or "/usr/bin/java"
CHROMIUM = os.environ.get("MAILVANE_E2E_CHROMIUM", "/usr/bin/chromium")
CHROMEDRIVER = os.environ.get("MAILVANE_E2E_CHROMEDRIVER", "/usr/bin/chromedriver")


class Missing(Exception):
    """A tool the checks need is not installed."""


def VnuJar():
    jar = os.path.join(NODE_MODULES, "vnu-jar", "build", "dist", "vnu.jar")
    if not os.path.isfile(jar):
        raise Missing(f"{jar} is missing (make test installs the npm packages)")
    if not os.access(JAVA, os.X_OK):
        raise Missing(f"{JAVA} is not installed (Debian's default-jre-headless)")
    return jar


def AxeSource():
    path = os.path.join(NODE_MODULES, "axe-core", "axe.min.js")
    if not os.path.isfile(path):
        raise Missing(f"{path} is missing (make test installs the npm packages)")
    with open(path, encoding="utf-8") as f:
        return f.read()


def Vnu(pages):
    """Checks files or http(s) URLs; returns {page: {"errors": [...], "warnings": [...]}}.

    Each list holds the checker's messages as "line N: text"."""
    jar = VnuJar()
    run = subprocess.run([JAVA, "-jar", jar, "--format", "json", "--exit-zero-always"]
                         + list(pages), capture_output=True, timeout=240)
    try:
        report = json.loads(run.stderr.decode("utf-8", "replace") or run.stdout.decode())
    except ValueError:
        raise RuntimeError("the Nu checker gave no JSON: "
                           + run.stderr.decode("utf-8", "replace")[:2000])
    results = {}
    urls = {}
    for page in pages:
        results[page] = {"errors": [], "warnings": []}
        key = page if "://" in page else "file:" + os.path.abspath(page)
        urls[key] = page
    for message in report.get("messages", []):
        url = message.get("url", "")
        page = urls.get(url) or urls.get(url.replace("file:///", "file:/"))
        if page is None:
            # A message about no page (the checker itself): an error of all.
            for entry in results.values():
                entry["errors"].append(message.get("message", ""))
            continue
        text = f"line {message.get('lastLine', '?')}: {message.get('message', '')}"
        if message.get("type") in ("error", "non-document-error"):
            results[page]["errors"].append(text)
        elif message.get("subType") == "warning":
            results[page]["warnings"].append(text)
    return results


class AxeChecker:
    """axe-core run in the page a Selenium driver has loaded."""

    def __init__(self, driver):
        self.driver = driver
        self.source = AxeSource()

    def Violations(self):
        """The loaded page's violations: a list of (rule id, impact, nodes)."""
        self.driver.execute_script(self.source)
        found = self.driver.execute_async_script(
            "var done = arguments[arguments.length - 1];"
            "axe.run(document, {resultTypes: ['violations']})"
            ".then(function (r) { done(r.violations.map(function (v) {"
            "  return [v.id, v.impact, v.nodes.length]; })); })"
            ".catch(function (e) { done('axe failed: ' + e); });")
        if isinstance(found, str):
            raise RuntimeError(found)
        return [tuple(v) for v in found]


def StartChromium(scratch):
    """A headless Chromium under chromedriver; returns (driver, service)."""
    for path in (CHROMIUM, CHROMEDRIVER):
        if not os.access(path, os.X_OK):
            raise Missing(f"{path} is not installed")
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
    except ImportError as e:
        raise Missing(f"python3-selenium is not available: {e}")
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    profile = tempfile.mkdtemp(prefix="profile-", dir=scratch)
    for arg in ("--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-dev-shm-usage", "--window-size=820,680",
                "--user-data-dir=" + profile):
        options.add_argument(arg)
    service = Service(CHROMEDRIVER, log_path=os.path.join(scratch, "chromedriver.log"),
                      popen_kw={"start_new_session": True})
    try:
        driver = webdriver.Chrome(service=service, options=options)
    except Exception as e:
        StopChromium(None, service)
        raise Missing("Chromium/chromedriver did not start: "
                      + (str(e).strip().splitlines() or [type(e).__name__])[0])
    driver.set_script_timeout(60)
    driver.set_page_load_timeout(30)
    return driver, service


def StopChromium(driver, service):
    """Ends the browser, then chromedriver and every process of its session."""
    import signal
    if driver is not None:
        try:
            driver.quit()
        except Exception:
            pass
    proc = getattr(service, "process", None)
    if proc is None:
        return
    helpers = PidsInSession(proc.pid)
    if proc.poll() is None:
        try:
            os.killpg(proc.pid, signal.SIGTERM)
            proc.wait(timeout=5)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            pass
    for pid in helpers:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def PageUrl(page):
    return page if "://" in page else "file://" + os.path.abspath(page)


def CheckPages(pages, scratch):
    """{page: {"vnu_errors", "vnu_warnings", "axe_violations", "details"}}."""
    checked = Vnu(pages)
    driver, service = StartChromium(scratch)
    try:
        axe = AxeChecker(driver)
        report = {}
        for page in pages:
            driver.get(PageUrl(page))
            violations = axe.Violations()
            report[page] = {
                "vnu_errors": len(checked[page]["errors"]),
                "vnu_warnings": len(checked[page]["warnings"]),
                "axe_violations": len(violations),
                "details": {"vnu_errors": checked[page]["errors"],
                            "vnu_warnings": checked[page]["warnings"],
                            "axe": [f"{rule} ({impact}, {nodes} nodes)"
                                    for rule, impact, nodes in violations]},
            }
        return report
    finally:
        StopChromium(driver, service)
