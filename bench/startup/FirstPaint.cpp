// SPDX-License-Identifier: MIT
// Compiled into each start-up probe: as soon as the application object
// exists it watches for the first paint of a top-level window, and once
// that paint is done it reports the time since the launcher started the
// process and ends the process at once. Nothing in the program's windows
// knows about it: it hooks in through Qt's start-up function list and an
// application-wide event filter.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

long long MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void ReportAndExit() {
    const long long now = MonotonicNs();
    const char* start = std::getenv("MAILVANE_BENCH_T0_NS");
    const long long t0 = start ? std::atoll(start) : now;
    std::printf("first_paint_ns=%lld\n", now - t0);
    std::fflush(stdout);
    std::_Exit(0);
}

class FirstPaintWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            seen_ = true;
            // Runs after the whole window has been painted and flushed.
            QTimer::singleShot(0, &ReportAndExit);
        }
        return false;
    }

private:
    bool seen_ = false;
};

void InstallFirstPaintWatch() {
    QCoreApplication::instance()->installEventFilter(
        new FirstPaintWatch(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallFirstPaintWatch)
