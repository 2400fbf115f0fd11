/*
 * Decides whether two paths name one file, even when the file does not exist yet. Of tries stat on
 * the path and takes device and inode; failing that, it resolves the folder, tries once more, and
 * falls back to the folder's number and the bare name. Those numbers have meaning only within one
 * CFileIdentities. An identity is a snapshot: a file created afterwards gets a different one.
 */
#include "FileIdentity.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <system_error>

namespace vellcli {

namespace {

// strPath made absolute, its links resolved as far as it exists, and the
// rest normalized.
std::string WeaklyCanonical(const std::string& strPath)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path absolute = fs::absolute(strPath, ec);
    if (ec)
        return strPath;
    // The error_code form does not throw; on failure "." and ".." are removed by text alone,
    // without resolving links.
    fs::path canonical = fs::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal().string() : canonical.string();
}

// strPath's folder ("." for none) and name.
std::pair<std::string, std::string> SplitPath(const std::string& strPath)
{
    const std::string::size_type nSlash = strPath.find_last_of('/');
    if (nSlash == std::string::npos)
        return {".", strPath};
    // "/a.pdf" gives "/" and "a.pdf"; "out/" gives "out" and an empty name, which Of handles
    // apart.
    return {nSlash == 0 ? "/" : strPath.substr(0, nSlash), strPath.substr(nSlash + 1)};
}

std::string Join(const std::string& strFolder, const std::string& strName)
{
    return strFolder + (!strFolder.empty() && strFolder.back() == '/' ? "" : "/") + strName;
}

bool Stat(const std::string& strPath, FileIdentity& id)
{
    struct stat st {};
    // stat follows links, so a link and its target share one identity. Any failure counts as not
    // existing.
    if (::stat(strPath.c_str(), &st) != 0)
        return false;
    id.bExists = true;
    id.nDevice = st.st_dev;
    id.nInode = st.st_ino;
    return true;
}

}  // namespace

FileIdentity CFileIdentities::Of(const std::string& strPath)
{
    FileIdentity id;
    if (Stat(strPath, id))
        return id;
    std::pair<std::string, std::string> parts = SplitPath(strPath);
    std::string strCanonical;
    if (parts.second.empty() || parts.second == "." || parts.second == "..") {
        parts = SplitPath(WeaklyCanonical(strPath));
        strCanonical = parts.first;
        id.nFolder = FolderNumber(strCanonical);
    } else {
        // Cached by the folder as spelled, so many new files in one folder resolve it once. "out"
        // and "./out" make two entries here but get the same number from FolderNumber.
        auto it = m_folders.find(parts.first);
        if (it == m_folders.end()) {
            std::string strFolder = WeaklyCanonical(parts.first);
            const std::size_t nNumber = FolderNumber(strFolder);
            it = m_folders.emplace(parts.first, std::make_pair(std::move(strFolder), nNumber)).first;
        }
        strCanonical = it->second.first;
        id.nFolder = it->second.second;
    }
    if (Stat(Join(strCanonical, parts.second), id))
        return id;
    id.strName = std::move(parts.second);
    return id;
}

std::size_t CFileIdentities::FolderNumber(const std::string& strCanonical)
{
    // A trailing '/' (of "/", or left by "..") names the same folder.
    std::string strKey = strCanonical;
    while (strKey.size() > 1 && strKey.back() == '/')
        strKey.pop_back();
    // The size before insertion is the next free number: 0, then 1. A known folder keeps its
    // number, as emplace then changes nothing.
    return m_canonical.emplace(std::move(strKey), m_canonical.size()).first->second;
}

std::size_t CFileSet::Hash::operator()(const Key& key) const
{
    return std::hash<unsigned long long>()(key.second * 1000003u ^ key.first);
}

std::size_t CFileSet::Hash::operator()(const NameKey& key) const
{
    // The multiplication spreads small folder numbers over the whole word, so equal names in
    // different folders hash apart.
    return std::hash<std::string>()(key.second) ^ (key.first * 0x9E3779B97F4A7C15ull);
}

std::size_t CFileSet::Add(FileIdentity&& id, std::size_t nNumber)
{
    // emplace keeps the first entry: adding a file with 3 and again with 7 returns 3 both times,
    // which shows the second caller a duplicate.
    if (id.bExists)
        return m_existing.emplace(Key(id.nDevice, id.nInode), nNumber).first->second;
    return m_named.emplace(NameKey(id.nFolder, std::move(id.strName)), nNumber).first->second;
}

const std::size_t* CFileSet::Find(const FileIdentity& id) const
{
    if (id.bExists) {
        auto it = m_existing.find(Key(id.nDevice, id.nInode));
        // The pointer leads into the map and stays valid while the set lives, since entries are
        // not removed and rehashing does not move them.
        return it == m_existing.end() ? nullptr : &it->second;
    }
    auto it = m_named.find(NameKey(id.nFolder, id.strName));
    return it == m_named.end() ? nullptr : &it->second;
}

}  // namespace vellcli
