#include "TestRegex.h"

#include <regex>

namespace testsupport {

struct Regex::Impl {
    std::regex re;
};

Regex::Regex(const std::string& pattern) : impl_(std::make_unique<Impl>(Impl{std::regex(pattern)})) {}

Regex::~Regex() = default;

std::optional<std::vector<std::string>> Regex::search(const std::string& text) const
{
    std::smatch m;
    if (!std::regex_search(text, m, impl_->re))
        return std::nullopt;
    std::vector<std::string> groups;
    groups.reserve(m.size());
    for (size_t i = 0; i < m.size(); ++i)
        groups.push_back(m[i].str());
    return groups;
}

bool Regex::found(const std::string& text) const
{
    return std::regex_search(text, impl_->re);
}

bool Regex::matches(const std::string& text) const
{
    return std::regex_match(text, impl_->re);
}

std::string Regex::replace(const std::string& text, const std::string& format) const
{
    return std::regex_replace(text, impl_->re, format);
}

std::vector<std::string> Regex::findAll(const std::string& text) const
{
    std::vector<std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), impl_->re), end; it != end; ++it)
        out.push_back(it->str());
    return out;
}

}  // namespace testsupport
