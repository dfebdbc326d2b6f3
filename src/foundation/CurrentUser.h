// The signed-in user of the process (AccountRecord), the company list of accounts that serve
// several companies, and the user header that heads every request of the online session.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zel {

class ArchiveWriter;

inline constexpr int32_t kProgramVersion = 2600;
inline constexpr int32_t kDataFormatVersion = 1007;

struct CompanyEntry {
    int32_t number = 0;
    std::string name;  // UTF-8
};

struct CompanyList {
    std::vector<CompanyEntry> entries;
    int32_t selectedIndex = -1;  // negative: none selected
};

std::string currentUserName();
// Stores the name with its ASCII letters lower-cased.
void setCurrentUserName(const std::string& name);
std::string accountPassword();
void setAccountPassword(const std::string& password);
std::string platformAccount();
void setPlatformAccount(const std::string& account);
int32_t accountCompanyNumber();
void setAccountCompanyNumber(int32_t number);

// The company number that company-specific exports use.
int32_t accountCompanyIndex();
// Takes over the list (the previous one is returned) and puts (0, "默认") at its front.
CompanyList setCompanyList(CompanyList list);
void setSelectedCompanyIndex(int32_t index);
// A copy of the list with its selected index (the default entry first once a list was set).
CompanyList companyList();

// Appends the user header: 1007, user name, password, 0, 2600, 0.
void writeUserHeader(ArchiveWriter& writer);

// The production-platform company the account is bound to (empty: none), as the online server
// last confirmed it.
std::string boundCompanyId();
void setBoundCompanyId(const std::string& companyId);

// Forgets the signed-in user (texts empty, numbers 0, no company list).
void resetAccountRecord();

}  // namespace zel
