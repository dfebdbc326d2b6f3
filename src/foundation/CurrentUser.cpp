/*
 * Holds the signed-in account as one record for the whole process, guarded by one mutex. Accessors
 * lock, copy a value in or out and unlock, so callers never keep a reference into the record. The
 * company number used for exports is worked out on reading from the account's number and, for
 * multi-company accounts, the selected list entry. Separate calls are separate locks, so values
 * read one by one may come from before and after a change.
 */
#include "foundation/CurrentUser.h"

#include <mutex>

#include "foundation/ArchiveWriter.h"

namespace zel {

namespace {

// Company number of accounts that serve several companies; the selected entry of the
// company list then decides.
constexpr int32_t kMultiCompanyNumber = 888;

struct AccountRecord {
    std::string userName;
    std::string password;
    std::string platformAccount;
    int32_t companyNumber = 0;
    CompanyList companies;
    std::string boundCompanyId;
};

// Readers take the lock too: workers build requests while the application thread may sign in.
std::mutex accountMutex;

// Call this only with accountMutex held, and do not let the reference outlive the lock. The record
// is created on first use.
AccountRecord& record()
{
    static AccountRecord instance;
    return instance;
}

}  // namespace

std::string currentUserName()
{
    std::lock_guard lock(accountMutex);
    return record().userName;
}

void setCurrentUserName(const std::string& name)
{
    // The work is done on a copy before locking: "ADMIN01" is stored as "admin01". Comparing
    // against A to Z keeps the result independent of the locale.
    std::string lowered = name;
    // Only ASCII letters: bytes of multi-byte UTF-8 sequences are all >= 0x80 and stay.
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    std::lock_guard lock(accountMutex);
    record().userName = std::move(lowered);
}

std::string accountPassword()
{
    std::lock_guard lock(accountMutex);
    return record().password;
}

void setAccountPassword(const std::string& password)
{
    std::lock_guard lock(accountMutex);
    record().password = password;
}

std::string platformAccount()
{
    std::lock_guard lock(accountMutex);
    return record().platformAccount;
}

void setPlatformAccount(const std::string& account)
{
    std::lock_guard lock(accountMutex);
    record().platformAccount = account;
}

int32_t accountCompanyNumber()
{
    std::lock_guard lock(accountMutex);
    return record().companyNumber;
}

void setAccountCompanyNumber(int32_t number)
{
    std::lock_guard lock(accountMutex);
    record().companyNumber = number;
}

int32_t accountCompanyIndex()
{
    std::lock_guard lock(accountMutex);
    const AccountRecord& r = record();
    // An account numbered 12 gives 12 whatever the list holds. With 888 and index 1, the number of
    // the second entry is returned; no selection or an index past the end gives 0. The record is
    // read directly because calling companyList() here would lock the same mutex twice.
    if (r.companyNumber != kMultiCompanyNumber)
        return r.companyNumber;
    const int32_t index = r.companies.selectedIndex;
    if (index < 0 || static_cast<size_t>(index) >= r.companies.entries.size())
        return 0;
    return r.companies.entries[static_cast<size_t>(index)].number;
}

CompanyList setCompanyList(CompanyList list)
{
    // The default entry shifts the caller's entries up by one, while selectedIndex is stored as
    // given: 0 then means the default and 1 the caller's first entry.
    list.entries.insert(list.entries.begin(), CompanyEntry{0, "默认"});
    std::lock_guard lock(accountMutex);
    // After the swap, list holds the previous companies, which are returned to the caller.
    std::swap(record().companies, list);
    return list;
}

void setSelectedCompanyIndex(int32_t index)
{
    std::lock_guard lock(accountMutex);
    // Stored unchecked; accountCompanyIndex tests the range when it reads the index.
    record().companies.selectedIndex = index;
}

CompanyList companyList()
{
    std::lock_guard lock(accountMutex);
    return record().companies;
}

void writeUserHeader(ArchiveWriter& writer)
{
    std::string name;
    std::string password;
    {
        // Name and password are copied under a single lock, and the writing, which may allocate,
        // happens after it is released.
        std::lock_guard lock(accountMutex);
        name = record().userName;
        password = record().password;
    }
    // The stream carries no field names, so the order and number of these six values are the
    // format itself.
    writer.writeInt(kDataFormatVersion);
    writer.writeString(name);
    writer.writeString(password);
    writer.writeVarint(0);  // reserved
    writer.writeInt(kProgramVersion);
    // Present since data-format version 1007.
    writer.writeVarint(0);
}

std::string boundCompanyId()
{
    std::lock_guard lock(accountMutex);
    return record().boundCompanyId;
}

void setBoundCompanyId(const std::string& companyId)
{
    std::lock_guard lock(accountMutex);
    record().boundCompanyId = companyId;
}

void resetAccountRecord()
{
    std::lock_guard lock(accountMutex);
    // Assigning a fresh record restores the defaults of all fields, including a selected index of
    // -1, and covers fields added later.
    record() = AccountRecord{};
}

}  // namespace zel
