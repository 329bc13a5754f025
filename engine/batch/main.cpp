// velmora-batch: archives directories with the same engine and settings as the main
// window, without a window. It reads KORBEL.INI and never writes it. Arguments are
// taken as UTF-8, the encoding of every path in the tool, whatever the locale (cron).
#include "engine/batch/batch_arguments.h"
#include "engine/batch/batch_help.h"
#include "engine/batch/console_window.h"
#include "engine/batch/library_place.h"
#include "engine/batch_run.h"
#include "engine/dos_text.h"
#include "engine/unlha_binding.h"
#include "settings/settings.h"

#include <cstdio>

namespace {

enum Exit { kAllArchived = 0,
            kSomeNotArchived = 1,
            kStopped = 2,
            kBadUsage = 3 };

}  // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << Dos_ToText(argv[i]);

    Settings_Load();
    QString error;
    const auto parsed = BatchArguments_Parse(args, error);
    if (!parsed) {
        std::fprintf(stderr, "velmora-batch: %s; try --help\n", error.toUtf8().constData());
        return kBadUsage;
    }
    if (parsed->help) {
        std::fputs(kBatchHelp, stdout);
        return kAllArchived;
    }

    Unlha_Check();
    if (parsed->version) {
        std::fputs(Batch_VersionText().c_str(), stdout);
        return kAllArchived;
    }
    // Said once here; each job then fails in the log as the main window's would.
    if (!Unlha_Found)
        std::fprintf(stderr, "velmora-batch: the archiver library is missing (%s): no directory can be archived\n",
                     Library_Place().c_str());

    ConsoleWindow window(parsed->entries, parsed->output);
    const BatchResult result = Batch_Run(window);
    if (result.stopped)
        return kStopped;
    return window.jobList().count() == 0 ? kAllArchived : kSomeNotArchived;
}
