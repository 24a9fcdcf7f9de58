// Where there is no Linux, no guard can work; the tests that need one are
// skipped before they use it (TARVELLE_*_NEEDS_LINUX).
#include "linuxfaults.h"

namespace tarvelle::testsupport {

namespace {
const std::string unavailable = "needs Linux";
}

bool RunningAsRoot()
{
    return false;
}

TmpfsMount::TmpfsMount(const std::string &point, const std::string &)
    : m_point(point)
    , m_error(unavailable)
{ }

TmpfsMount::~TmpfsMount() = default;

FileSizeLimit::FileSizeLimit(std::uint64_t)
    : m_error(unavailable)
{ }

bool FileSizeLimit::lift()
{
    return true;
}

ChildRun RunThisProgramAsNobody(const QStringList &)
{
    ChildRun run;
    run.error = QString::fromStdString(unavailable);
    return run;
}

} // namespace tarvelle::testsupport
