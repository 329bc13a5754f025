// The velmora program as a user starts it from a terminal: --help and --version need no
// display and touch no setting, an unknown option is one line; and which arguments count
// as options at all.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/dos_platform.h"
#include "support/main_window_support.h"
#include "ui/main/command_line.h"

namespace {

struct Result {
    int status = -1;
    QString out, err;
};

// build/bin/velmora with the arguments and XDG_CONFIG_HOME=config, without a display
// and without Qt's platform unless one is given.
Result runVelmora(const QStringList& arguments, const QString& config, const QString& platform = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), config + QStringLiteral("-runtime"));
    QDir().mkpath(config + QStringLiteral("-runtime"));
    QFile::setPermissions(config + QStringLiteral("-runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VELMORA_BIN_DIR "/velmora"), arguments);
    Result r;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return r;
    }
    r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

class VelmoraProgram : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(config())); }
    QString config() const { return QDir(tmp.path()).filePath(QStringLiteral("config")); }
    // Nothing may appear in the configuration directory, not even the platform directory.
    bool configUntouched() const { return QDir(config()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

    QTemporaryDir tmp;
};

TEST_F(VelmoraProgram, HelpAndVersionWithoutADisplay) {
    for (const char* option : {"--help", "-h"}) {
        const Result r = runVelmora({QString::fromLatin1(option)}, config());
        EXPECT_EQ(r.status, 0) << option << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        for (const char* line : {"Usage: velmora [DIR...]", "       velmora LIST.VLM", "       velmora /U",
                                 "KORBEL.INI in it", "DRIVES.INI in it", "Exit status: 0"})
            EXPECT_TRUE(r.out.contains(QString::fromLatin1(line))) << option << " lacks " << line;
    }
    const Result r = runVelmora({QStringLiteral("--version"), QStringLiteral("/U")}, config());
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("velmora (Velmora) "))) << r.out.toStdString();
    EXPECT_EQ(r.out.count(u'\n'), 1);
    EXPECT_TRUE(configUntouched());
}

TEST_F(VelmoraProgram, UnknownOptionIsOneLineAndTwo) {
    const Result r = runVelmora({QStringLiteral("--frobnicate")}, config(), QStringLiteral("offscreen"));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, QStringLiteral("velmora: unknown option --frobnicate; try --help\n"));
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_TRUE(configUntouched());
}

class OptionTest : public MainWindowTest {};

// Only an argument that begins with "-" and names nothing is an unknown option: a
// directory or file of such a name stays a path, and "/U" and DOS paths are untouched.
TEST_F(OptionTest, WhatCountsAsAnUnknownOption) {
    hostDir(QStringLiteral("cwd/-data"));
    hostFile(QStringLiteral("cwd/-job.vlm"), "D:\\\r\n");
    const struct {
        QStringList arguments;
        QString unknown;
    } cases[] = {
        {{QStringLiteral("-data"), QStringLiteral("-job.vlm"), QStringLiteral("/U"), QStringLiteral("-")}, {}},
        {{QStringLiteral("D:\\"), QStringLiteral("-x"), QStringLiteral("--y")}, QStringLiteral("-x")},
        {{QStringLiteral("-DATA")}, {}},
        {{QStringLiteral("--data")}, QStringLiteral("--data")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandLine_UnknownOption(c.arguments), c.unknown) << c.arguments.join(u' ').toStdString();
    // The look-up makes nothing current: the parse after it sees the start-up directory.
    EXPECT_EQ(QString::fromStdString(dos::currentDir()), cwdDos());
}

}  // namespace

int main(int argc, char** argv) { return runMainWindowTests(argc, argv); }
