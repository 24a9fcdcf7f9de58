// Faults that Save is tested against and that only Linux can make on demand:
// a tiny tmpfs that fills up, a file size limit, and a run as another user.
// Everything here exists on every system so that the tests compile; elsewhere
// each guard reports that it cannot work. A test that needs one of them says
// so first, with TARVELLE_GTEST_NEEDS_LINUX() or TARVELLE_QTEST_NEEDS_LINUX(),
// and is skipped where it cannot run.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

namespace tarvelle::testsupport {

#ifdef __linux__
inline constexpr bool OnLinux = true;
#else
inline constexpr bool OnLinux = false;
#endif

#define TARVELLE_GTEST_NEEDS_LINUX()                                                               \
    do {                                                                                           \
        if (!tarvelle::testsupport::OnLinux)                                                       \
            GTEST_SKIP() << "needs Linux";                                                         \
    } while (false)

#define TARVELLE_QTEST_NEEDS_LINUX()                                                               \
    do {                                                                                           \
        if (!tarvelle::testsupport::OnLinux)                                                       \
            QSKIP("needs Linux");                                                                  \
    } while (false)

bool RunningAsRoot();

// Whether this process runs in a user namespace other than the system's first
// one, as a child of RunThisProgramInUserNamespace does.
bool InOwnUserNamespace();

// A tmpfs mounted on an existing folder for the guard's life, e.g. with the
// options "size=8k"; mounted() says whether it worked, error() why not. It is
// detached lazily at the end, since the loader keeps its folder as the
// working directory, also when the test failed. The mount lives in a mount
// namespace of this test process's own, so that a test that is killed leaves
// no mount behind either; for root, where no such namespace can be made, the
// mounts of earlier runs that are gone are detached before a new one. Any
// other user mounts in a user namespace of the process's own (see
// linuxfaults.cpp), which needs a process with one thread, or one started in
// such a namespace (RunThisProgramInUserNamespace), and a system that lets
// users make one (Debian does).
class TmpfsMount
{
public:
    TmpfsMount(const std::string &point, const std::string &options);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    bool mounted() const { return m_mounted; }
    const std::string &error() const { return m_error; }

private:
    std::string m_point;
    std::string m_error;
    bool m_mounted = false;
};

// A file size limit (RLIMIT_FSIZE) for the guard's life or until lift(), for
// root too. SIGXFSZ is ignored meanwhile, so a write past the limit fails with
// "File too large" instead of ending the test.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool active() const { return m_active; }
    const std::string &error() const { return m_error; }
    bool lift(); // true when the earlier limit is back

private:
    std::uint64_t m_previousSoftLimit = 0;
    bool m_active = false;
    std::string m_error;
};

struct ChildRun
{
    QString error; // empty when the child was started and ended
    bool normalExit = false;
    int exitCode = -1;
    QString output; // standard output and error together
    QString refused; // when not empty, the child was not started: the system refuses what it needs
};

// Runs this test program again with `arguments` as the user nobody (root
// only: permissions do not stop root). The child is a copy of the program in
// a folder of nobody's own, which is also its HOME, TMPDIR and runtime folder,
// since the build folder may lie where nobody cannot reach.
ChildRun RunThisProgramAsNobody(const QStringList &arguments);

// Runs this test program again with `arguments` in a user namespace that it
// starts in, with the same user and group ids and the capability to mount
// (for a user other than root: a tmpfs for a program that has threads, which
// can make no such namespace itself). Refused where the system gives the user
// no user namespace.
ChildRun RunThisProgramInUserNamespace(const QStringList &arguments);

} // namespace tarvelle::testsupport
