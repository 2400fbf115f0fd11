// Which file a path names, for telling many paths apart at once: an output
// that would overwrite an input, two outputs that are one file.
#ifndef VELLPDF_CLI_FILEIDENTITY_H
#define VELLPDF_CLI_FILEIDENTITY_H

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>

namespace vellcli {

// A file that exists by its device and inode, one that does not (yet) by
// its canonical name: its folder's canonical path (links resolved, "." and
// ".." removed, as std::filesystem::weakly_canonical does) and its name in
// that folder.
struct FileIdentity {
    bool bExists = false;
    dev_t nDevice = 0;
    ino_t nInode = 0;
    std::size_t nFolder = 0;  // when !bExists: the folder's number in its CFileIdentities
    std::string strName;      // when !bExists
};

// Finds the identities of paths: a stat for each, and once for each folder
// of paths that do not exist its canonical path.
class CFileIdentities {
public:
    // The identity of strPath. A path that does not exist whose canonical
    // name does (a ".." after a folder that does not exist) is that file.
    FileIdentity Of(const std::string& strPath);

private:
    // The number of a canonical folder.
    std::size_t FolderNumber(const std::string& strCanonical);

    // Canonical folders, and those of the paths given, by their numbers.
    std::unordered_map<std::string, std::size_t> m_canonical;
    std::unordered_map<std::string, std::pair<std::string, std::size_t>> m_folders;
};

// Files by their identities (all of one CFileIdentities), each with a
// number.
class CFileSet {
public:
    // Adds id with nNumber, unless the set has id already; either way the
    // number of id in the set.
    std::size_t Add(FileIdentity&& id, std::size_t nNumber);
    // The number of id, or null when the set lacks it.
    const std::size_t* Find(const FileIdentity& id) const;

private:
    using Key = std::pair<unsigned long long, unsigned long long>;  // device and inode
    using NameKey = std::pair<std::size_t, std::string>;            // folder and name
    struct Hash {
        std::size_t operator()(const Key& key) const;
        std::size_t operator()(const NameKey& key) const;
    };

    std::unordered_map<Key, std::size_t, Hash> m_existing;
    std::unordered_map<NameKey, std::size_t, Hash> m_named;
};

}  // namespace vellcli

#endif
