#include "linuxfaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvelle::testsupport {

namespace {

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

// The mount's source names the test process, so that a mount left behind by
// a process that is gone can be told from one another test still uses.
constexpr std::string_view SourcePrefix = "tarvelle-test-";

std::string systemError()
{
    return std::strerror(errno);
}

// Moves this process (its main thread, where the tests run) into a mount
// namespace of its own, once: its mounts end with it, however it ends.
bool ownMountNamespace()
{
    static const bool own = ::unshare(CLONE_NEWNS) == 0
        && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return own;
}

bool writeProcFile(const char *path, const char *text)
{
    const int file = ::open(path, O_WRONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    const auto size = ssize_t(std::strlen(text));
    const bool written = ::write(file, text, std::size_t(size)) == size;
    return ::close(file) == 0 && written;
}

// A user namespace for a process of a user other than root, and a mount
// namespace owned by it: there the process keeps its user and group ids and
// may mount. Of the capabilities the namespace gives only CAP_SYS_ADMIN (to
// mount) stays, so that permissions still stop the process as they stop its
// user. The kernel makes such a namespace only for a process with one thread.
// The maps are written beforehand, so that enter() allocates nothing and
// works between fork and exec too.
class UserNamespace
{
public:
    UserNamespace()
        : m_userMap(std::to_string(::geteuid()) + " " + std::to_string(::geteuid()) + " 1")
        , m_groupMap(std::to_string(::getegid()) + " " + std::to_string(::getegid()) + " 1")
    { }

    // Moves the calling process in, its capability to mount kept across
    // execve when `acrossExec`. nullptr when it worked, else the step that
    // failed (errno says why).
    const char *enter(bool acrossExec) const
    {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return "no user namespace of its own";
        // Without "deny" an unprivileged process may not map its group.
        if (!writeProcFile("/proc/self/setgroups", "deny")
            || !writeProcFile("/proc/self/uid_map", m_userMap.c_str())
            || !writeProcFile("/proc/self/gid_map", m_groupMap.c_str()))
            return "cannot keep the ids in the user namespace";
        const __u32 mount = 1U << (CAP_SYS_ADMIN % 32);
        __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct capabilities[_LINUX_CAPABILITY_U32S_3] {};
        capabilities[CAP_SYS_ADMIN / 32] = {mount, mount, acrossExec ? mount : 0};
        if (::syscall(SYS_capset, &header, capabilities) != 0)
            return "cannot drop the namespace's capabilities";
        // An ambient capability survives the execve of a program of a user other than root.
        if (acrossExec && ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_SYS_ADMIN, 0, 0) != 0)
            return "cannot keep the capability to mount across exec";
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return "no mounts of its own";
        return nullptr;
    }

private:
    std::string m_userMap;
    std::string m_groupMap;
};

// This process in a user namespace of its own, once. Empty when it worked,
// else why not.
std::string ownUserNamespace()
{
    static const std::string error = []() -> std::string {
        const char *failed = UserNamespace().enter(false);
        if (failed == nullptr)
            return {};
        return failed + (": " + systemError())
            + (errno == EINVAL ? " (the process has more than one thread)" : "");
    }();
    return error;
}

// Whether this system gives a child of this process a user namespace: empty
// when it does, else why not. Tried once, in a child that does nothing else.
std::string childUserNamespaceRefusal()
{
    static const std::string refusal = []() -> std::string {
        const UserNamespace userNamespace;
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(userNamespace.enter(false) == nullptr ? 0 : (errno & 0x7f) + 1);
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return "cannot try a user namespace in a child";
        if (WEXITSTATUS(status) == 0)
            return {};
        return "this user may make no user namespace here: "
            + std::string(std::strerror(WEXITSTATUS(status) - 1));
    }();
    return refusal;
}

// /proc/self/mounts writes blanks and the like as octal escapes ("\040").
std::string unescaped(const std::string &field)
{
    std::string result;
    for (std::size_t at = 0; at < field.size(); ++at) {
        if (field[at] == '\\' && at + 3 < field.size()) {
            result += char(std::strtol(field.substr(at + 1, 3).c_str(), nullptr, 8));
            at += 3;
        } else {
            result += field[at];
        }
    }
    return result;
}

void detachMountsOfEndedRuns()
{
    std::ifstream mounts("/proc/self/mounts");
    std::string source;
    std::string point;
    std::string rest;
    while (mounts >> source >> point && std::getline(mounts, rest)) {
        if (!source.starts_with(SourcePrefix))
            continue;
        const long process = std::atol(source.c_str() + SourcePrefix.size());
        if (process > 0 && ::kill(pid_t(process), 0) != 0 && errno == ESRCH)
            ::umount2(unescaped(point).c_str(), MNT_DETACH);
    }
}

ChildRun failed(const QString &error)
{
    ChildRun run;
    run.error = error;
    return run;
}

// Waits for a child started for a ChildRun and takes what it said and how it ended.
ChildRun finished(QProcess &child, ChildRun run)
{
    if (!child.waitForFinished(120000))
        return failed(child.errorString());
    run.output = QString::fromLocal8Bit(child.readAll());
    run.normalExit = child.exitStatus() == QProcess::NormalExit;
    run.exitCode = child.exitCode();
    return run;
}

} // namespace

bool RunningAsRoot()
{
    return ::geteuid() == 0;
}

bool InOwnUserNamespace()
{
    // The first user namespace maps every id to itself.
    std::ifstream map("/proc/self/uid_map");
    std::string inside;
    std::string outside;
    std::string count;
    map >> inside >> outside >> count;
    return !(inside == "0" && outside == "0" && count == "4294967295");
}

TmpfsMount::TmpfsMount(const std::string &point, const std::string &options)
    : m_point(point)
{
    if (!RunningAsRoot()) {
        if (!InOwnUserNamespace())
            m_error = ownUserNamespace();
        if (!m_error.empty())
            return;
    } else if (!ownMountNamespace()) {
        detachMountsOfEndedRuns();
    }
    const std::string source = std::string(SourcePrefix) + std::to_string(::getpid());
    if (::mount(source.c_str(), point.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        m_error = "no tmpfs here: " + systemError();
        return;
    }
    m_mounted = true;
}

TmpfsMount::~TmpfsMount()
{
    if (m_mounted)
        ::umount2(m_point.c_str(), MNT_DETACH);
}

FileSizeLimit::FileSizeLimit(std::uint64_t bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) {
        m_error = systemError();
        return;
    }
    m_previousSoftLimit = limit.rlim_cur;
    limit.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        m_error = systemError();
        return;
    }
    m_active = true;
}

bool FileSizeLimit::lift()
{
    bool lifted = true;
    if (m_active) {
        rlimit limit {};
        lifted = ::getrlimit(RLIMIT_FSIZE, &limit) == 0;
        limit.rlim_cur = m_previousSoftLimit;
        lifted = lifted && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        m_active = false;
    }
    std::signal(SIGXFSZ, SIG_DFL);
    return lifted;
}

ChildRun RunThisProgramAsNobody(const QStringList &arguments)
{
    ChildRun run;
    QTemporaryDir home;
    if (!home.isValid())
        return failed(QStringLiteral("no temporary folder: %1").arg(home.errorString()));
    const QString program
        = home.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (!QFile::copy(QCoreApplication::applicationFilePath(), program)
        || !QFile::setPermissions(program,
                                  QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ReadOther | QFileDevice::ExeOther))
        return failed(QStringLiteral("cannot copy the program to %1").arg(program));
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    if (!QDir().mkpath(runtime))
        return failed(QStringLiteral("cannot make %1").arg(runtime));
    for (const QString &path : {home.path(), program, runtime}) {
        if (::chown(QFile::encodeName(path).constData(), Nobody, NoGroup) != 0)
            return failed(QStringLiteral("cannot give %1 to nobody: %2")
                              .arg(path, QString::fromStdString(systemError())));
    }
    if (!QFile::setPermissions(
            runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return failed(QStringLiteral("cannot make %1 private").arg(runtime));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), home.path());
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(home.path());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setChildProcessModifier([] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(NoGroup) != 0 || ::setuid(Nobody) != 0)
            ::_exit(126);
    });
    child.start(program, arguments);
    return finished(child, run);
}

ChildRun RunThisProgramInUserNamespace(const QStringList &arguments)
{
    ChildRun run;
    run.refused = QString::fromStdString(childUserNamespaceRefusal());
    if (!run.refused.isEmpty())
        return run;
    const UserNamespace userNamespace;
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setChildProcessModifier([&userNamespace] {
        if (userNamespace.enter(true) != nullptr)
            ::_exit(126);
    });
    child.start(QCoreApplication::applicationFilePath(), arguments);
    return finished(child, run);
}

} // namespace tarvelle::testsupport
