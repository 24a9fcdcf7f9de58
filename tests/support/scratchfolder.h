// A folder of a test's own, for the tests of Save and the file system.
#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace tarvelle::testsupport {

// A folder of the test's own in the system's temporary folder, under a name
// no other test has (they run side by side), with everything in it removed
// when the test ends. The working directory, which Save's tests move into
// it, goes back first: Windows removes no process's working directory.
class ScratchFolder
{
public:
    explicit ScratchFolder(const std::string &prefix)
        : m_workingDirectory(std::filesystem::current_path())
    {
        namespace fs = std::filesystem;
        const fs::path temporary = fs::temp_directory_path();
        std::random_device random;
        // create_directory makes a folder only where there was none.
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            const fs::path candidate = temporary / (prefix + std::to_string(random()));
            if (fs::create_directory(candidate))
                m_path = candidate;
        }
        if (m_path.empty())
            throw std::runtime_error("no new folder could be made in " + temporary.string());
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::replace);
    }
    ~ScratchFolder() { remove(); }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const std::filesystem::path &path() const { return m_path; }

    // Back to the working directory of the start, and the folder gone; what
    // failed, if anything.
    std::string remove()
    {
        std::error_code error;
        std::filesystem::current_path(m_workingDirectory, error);
        if (error)
            return "cannot go back to " + m_workingDirectory.string() + ": " + error.message();
        std::filesystem::remove_all(m_path, error);
        if (error)
            return "cannot remove " + m_path.string() + ": " + error.message();
        return {};
    }

private:
    std::filesystem::path m_workingDirectory;
    std::filesystem::path m_path;
};

} // namespace tarvelle::testsupport
