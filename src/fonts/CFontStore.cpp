#include "fonts/CFontStore.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>

#include "fonts/CFontLocator.h"
#include "fonts/CTrueTypeFont.h"
#include "fonts/FileStamp.h"

namespace {

// A font file by path and face: the font read, or none while a write reads
// it (the others that need it wait for that read).
struct Entry {
    std::string strPath;
    unsigned nIndex = 0;
    CFontStore::Font pFont;
    bool bReading = false;
    uint64_t nLastUse = 0;
};

struct Store {
    std::mutex mutex;
    // Told whenever a read ends.
    std::condition_variable readDone;
    // Set when the library is unloaded: nothing is kept after.
    bool bClosed = false;
    std::vector<std::shared_ptr<Entry>> entries;
    uint64_t nUses = 0;
    std::unique_ptr<CFontLocator> pLocator;
    // The file and face of each family found through pLocator.
    std::map<std::string, std::pair<std::string, unsigned>> families;
    CFontStore::Counts counts;
};

// Never destroyed, so that its lock outlives every static destructor; what
// it holds is released by the owner below. It stays reachable, and so no
// leak, through this pointer.
Store& TheStore()
{
    static Store* const pStore = new Store();
    return *pStore;
}

// Releases the fonts and the configuration when the library is unloaded.
struct StoreOwner {
    StoreOwner() { TheStore(); }
    ~StoreOwner()
    {
        Store& store = TheStore();
        std::vector<std::shared_ptr<Entry>> entries;
        std::unique_ptr<CFontLocator> pLocator;
        {
            std::lock_guard<std::mutex> lock(store.mutex);
            store.bClosed = true;
            entries.swap(store.entries);
            pLocator.swap(store.pLocator);
            store.families.clear();
        }
    }
    StoreOwner(const StoreOwner&) = delete;
    StoreOwner& operator=(const StoreOwner&) = delete;
};

const StoreOwner g_owner;

// Drops the least recently used fonts beyond the limits, but never pKeep nor
// a font being read.
void Evict(Store& store, const Entry* pKeep)
{
    for (;;) {
        std::size_t nFonts = 0;
        uint64_t nBytes = 0;
        std::vector<std::shared_ptr<Entry>>::iterator oldest = store.entries.end();
        for (auto it = store.entries.begin(); it != store.entries.end(); ++it) {
            const Entry& entry = **it;
            if (!entry.pFont)
                continue;
            ++nFonts;
            nBytes += entry.pFont->GetFileBytes();
            if (&entry != pKeep && !entry.bReading &&
                (oldest == store.entries.end() || entry.nLastUse < (*oldest)->nLastUse))
                oldest = it;
        }
        if ((nFonts <= CFontStore::kMaxFonts && nBytes <= CFontStore::kMaxBytes) || oldest == store.entries.end())
            return;
        store.entries.erase(oldest);
    }
}

// The font of the file, kept while the file stays the same.
CFontStore::Font OpenFile(Store& store, const std::string& strPath, unsigned nIndex)
{
    // The file as it is now, outside the lock; a file that is not there, or
    // that cannot be read any more, is read to fail with its reason.
    const FileStamp stamp = FileStamp::OfPath(strPath.c_str());
    std::unique_lock<std::mutex> lock(store.mutex);
    std::shared_ptr<Entry> pEntry;
    for (;;) {
        if (store.bClosed) {
            lock.unlock();
            return std::make_shared<const CTrueTypeFont>(strPath.c_str(), nIndex);
        }
        auto it = std::find_if(store.entries.begin(), store.entries.end(), [&](const std::shared_ptr<Entry>& p) {
            return p->nIndex == nIndex && p->strPath == strPath;
        });
        if (it == store.entries.end())
            break;
        pEntry = *it;
        if (pEntry->bReading) {
            store.readDone.wait(lock);
            pEntry.reset();
            continue;
        }
        if (stamp.IsFile() && pEntry->pFont->GetStamp() == stamp) {
            pEntry->nLastUse = ++store.nUses;
            return pEntry->pFont;
        }
        break;
    }
    if (!pEntry) {
        pEntry = std::make_shared<Entry>();
        pEntry->strPath = strPath;
        pEntry->nIndex = nIndex;
        store.entries.push_back(pEntry);
    }
    // Read outside the lock; the others that need this file wait.
    pEntry->bReading = true;
    lock.unlock();
    CFontStore::Font pFont;
    try {
        pFont = std::make_shared<const CTrueTypeFont>(strPath.c_str(), nIndex);
    } catch (...) {
        lock.lock();
        auto it = std::find(store.entries.begin(), store.entries.end(), pEntry);
        if (it != store.entries.end())
            store.entries.erase(it);
        store.readDone.notify_all();
        throw;
    }
    lock.lock();
    ++store.counts.nFontsRead;
    pEntry->pFont = pFont;
    pEntry->bReading = false;
    pEntry->nLastUse = ++store.nUses;
    Evict(store, pEntry.get());
    store.readDone.notify_all();
    return pFont;
}

// The file and face of the family, through the process's configuration,
// checked first when bCheck.
void FindFamily(Store& store, const char* pszFamily, bool bCheck, std::string& strFile, unsigned& nIndex)
{
    std::lock_guard<std::mutex> lock(store.mutex);
    if (store.bClosed) {
        CFontLocator().Find(pszFamily, strFile, nIndex);
        return;
    }
    if (!store.pLocator || (bCheck && !store.pLocator->IsUpToDate())) {
        store.families.clear();
        store.pLocator.reset();
        store.pLocator = std::make_unique<CFontLocator>();
        ++store.counts.nConfigsLoaded;
    }
    auto it = store.families.find(pszFamily);
    if (it == store.families.end()) {
        store.pLocator->Find(pszFamily, strFile, nIndex);
        store.families[pszFamily] = {strFile, nIndex};
        return;
    }
    strFile = it->second.first;
    nIndex = it->second.second;
}

}  // namespace

std::vector<CFontStore::Font> CFontStore::Open(const std::vector<Request>& requests)
{
    Store& store = TheStore();
    std::vector<Font> fonts;
    bool bChecked = false;
    for (const Request& request : requests) {
        if (!request.strFile.empty()) {
            fonts.push_back(OpenFile(store, request.strFile, 0));
            continue;
        }
        std::string strFile;
        unsigned nIndex = 0;
        FindFamily(store, request.pszFamily, !bChecked, strFile, nIndex);
        bChecked = true;
        fonts.push_back(OpenFile(store, strFile, nIndex));
    }
    return fonts;
}

CFontStore::Counts CFontStore::GetCounts()
{
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    return store.counts;
}
