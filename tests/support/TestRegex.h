// ECMAScript regular expressions (std::regex) for the tests, behind a small class whose matcher
// is compiled once, here in the test support library: <regex> and the matcher templates a search
// or a replacement instantiates cost each test unit that includes them about 2 CPU-s unoptimised.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class Regex {
public:
    // Throws std::regex_error for a pattern std::regex rejects.
    explicit Regex(const std::string& pattern);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // std::regex_search: the groups of the first match (group 0 the whole match; a group that
    // took no part in it is empty), or nothing when the text holds no match.
    std::optional<std::vector<std::string>> search(const std::string& text) const;
    // Whether the text holds a match (std::regex_search).
    bool found(const std::string& text) const;
    // Whether the whole text matches (std::regex_match).
    bool matches(const std::string& text) const;
    // std::regex_replace: every match replaced by format ($1 ... name the groups).
    std::string replace(const std::string& text, const std::string& format) const;
    // The text of every match, in order (std::sregex_iterator).
    std::vector<std::string> findAll(const std::string& text) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testsupport
