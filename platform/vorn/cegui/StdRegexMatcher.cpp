/*
 * Decides whether a text fits a validation pattern, could still grow to fit it, or cannot.
 * setRegexString fetches two compiled expressions, one for full matches and one for prefixes, from
 * a cache shared by all matchers. On a miss, Parser turns the pattern into a Node tree, from which
 * emit writes the full expression and prefix the one for unfinished text. getMatchStateOfString
 * then tries the full expression first and the prefix one second. A pattern that Parser rejects
 * goes to std::regex unchanged and gets no partial state.
 */
#include "vorn/cegui/StdRegexMatcher.h"

#include <CEGUI/Exceptions.h>

#include <mutex>
#include <unordered_map>
#include <vector>

namespace VORN {

namespace {

// A small syntax tree of the ECMAScript subset validation strings use: literals, escapes,
// classes, '.', groups, alternation and quantifiers. Anchors at the ends are dropped (the whole
// text is matched anyway); look-arounds and back-references are not handled.
struct Node {
    // Repeat uses children[0] alone, and min and max matter only to it. parseAtom gives Empty for
    // an anchor, whereas an empty group or alternative is a Concat without children.
    enum Kind { Empty, Atom, Concat, Alt, Repeat } kind = Empty;
    std::string text;  // Atom: the atom's own regex text
    std::vector<Node> children;
    int min = 0;
    int max = -1;  // -1: unbounded
};

// Recursive descent, loosest binding first: parseAlt calls parseConcat, then parseRepeat, then
// parseAtom, which calls parseAlt again for a group. A false from any of them ends the whole
// parse. The pattern is held by reference, so it must outlive the parser.
class Parser {
public:
    explicit Parser(const std::string& pattern) : mP(pattern) {}

    bool parse(Node* out)
    {
        if (!parseAlt(out))
            return false;
        // Leftover input means an unmatched ')': for "a)" parseAlt stops at position 1 of 2, so
        // the parse fails.
        return mPos == mP.size();
    }

private:
    bool parseAlt(Node* out)
    {
        Node first;
        if (!parseConcat(&first))
            return false;
        if (mPos >= mP.size() || mP[mPos] != '|') {
            *out = std::move(first);
            return true;
        }
        Node alt;
        alt.kind = Node::Alt;
        alt.children.push_back(std::move(first));
        while (mPos < mP.size() && mP[mPos] == '|') {
            ++mPos;
            Node next;
            if (!parseConcat(&next))
                return false;
            alt.children.push_back(std::move(next));
        }
        *out = std::move(alt);
        return true;
    }

    bool parseConcat(Node* out)
    {
        Node concat;
        concat.kind = Node::Concat;
        while (mPos < mP.size() && mP[mPos] != '|' && mP[mPos] != ')') {
            Node item;
            if (!parseRepeat(&item))
                return false;
            // Anchors vanish here, so "^ab$" becomes a Concat of the atoms a and b.
            if (item.kind != Node::Empty)
                concat.children.push_back(std::move(item));
        }
        *out = std::move(concat);
        return true;
    }

    bool parseRepeat(Node* out)
    {
        Node atom;
        if (!parseAtom(&atom))
            return false;
        // Loops so that stacked quantifiers nest: "a{2}{3}" becomes a Repeat of 3 around a Repeat
        // of 2.
        while (mPos < mP.size()) {
            int lo = 0, hi = -1;
            const char c = mP[mPos];
            if (c == '*') {
                ++mPos;
            } else if (c == '+') {
                lo = 1;
                ++mPos;
            } else if (c == '?') {
                hi = 1;
                ++mPos;
            } else if (c == '{') {
                size_t p = mPos + 1;
                if (!readInt(&p, &lo))
                    return false;
                // "{3}" means 3 to 3, "{3,}" leaves hi at -1 for unbounded, and "{3,5}" reads the
                // 5; "{5,3}" is refused below.
                hi = lo;
                if (p < mP.size() && mP[p] == ',') {
                    ++p;
                    hi = -1;
                    if (p < mP.size() && mP[p] != '}' && !readInt(&p, &hi))
                        return false;
                }
                if (p >= mP.size() || mP[p] != '}' || (hi >= 0 && hi < lo))
                    return false;
                mPos = p + 1;
            } else {
                break;
            }
            if (mPos < mP.size() && mP[mPos] == '?')
                ++mPos;  // lazy: the same language
            if (atom.kind == Node::Empty)
                return false;  // nothing to repeat
            Node rep;
            rep.kind = Node::Repeat;
            rep.min = lo;
            rep.max = hi;
            rep.children.push_back(std::move(atom));
            atom = std::move(rep);
        }
        *out = std::move(atom);
        return true;
    }

    bool readInt(size_t* p, int* value)
    {
        const size_t start = *p;
        int v = 0;
        // The cap keeps v far from int overflow. "{1234567}" stops at 123456, which leaves the 7
        // unread, and the caller then fails because it expects '}'.
        while (*p < mP.size() && mP[*p] >= '0' && mP[*p] <= '9' && v < 100000)
            v = v * 10 + (mP[(*p)++] - '0');
        *value = v;
        return *p > start;
    }

    static bool isClassEscape(char c)
    {
        return c == 'd' || c == 'D' || c == 'w' || c == 'W' || c == 's' || c == 'S';
    }

    bool parseAtom(Node* out)
    {
        // Relies on mPos being inside the pattern, which parseConcat's loop checks before each
        // item.
        const char c = mP[mPos];
        if (c == '^' || c == '$') {
            ++mPos;
            out->kind = Node::Empty;
            return true;
        }
        if (c == '(') {
            ++mPos;
            if (mP.compare(mPos, 2, "?:") == 0)
                mPos += 2;
            else if (mPos < mP.size() && mP[mPos] == '?')
                return false;  // look-arounds
            if (!parseAlt(out))
                return false;
            if (mPos >= mP.size() || mP[mPos] != ')')
                return false;
            ++mPos;
            return true;
        }
        if (c == '*' || c == '+' || c == '?' || c == '{' || c == ')')
            return false;
        out->kind = Node::Atom;
        if (c == '\\') {
            if (mPos + 1 >= mP.size())
                return false;
            const char e = mP[mPos + 1];
            if (e >= '1' && e <= '9')
                return false;  // back-references
            if (e == 'b' || e == 'B')
                return false;
            out->text = mP.substr(mPos, 2);
            mPos += 2;
            return true;
        }
        if (c == '[')
            return parseClass(out);
        out->text = std::string(1, c);
        ++mPos;
        return true;
    }

    // Copies a class; a '-' next to a class escape (as in "[+-\d]") is a literal hyphen, which
    // std::regex would take for a bad range, so it is escaped.
    bool parseClass(Node* out)
    {
        std::string text = "[";
        size_t p = mPos + 1;
        if (p < mP.size() && mP[p] == '^')
            text += mP[p++];
        bool first = true;
        bool lastWasClassEscape = false;
        while (p < mP.size() && (mP[p] != ']' || first)) {
            first = false;
            const char c = mP[p];
            if (c == '\\') {
                if (p + 1 >= mP.size())
                    return false;
                // Remembered because a hyphen right after a class escape, as in "[\d-x]", cannot
                // start a range either.
                lastWasClassEscape = isClassEscape(mP[p + 1]);
                text += mP.substr(p, 2);
                p += 2;
                continue;
            }
            if (c == '-') {
                const bool nextIsClassEscape =
                    p + 2 < mP.size() && mP[p + 1] == '\\' && isClassEscape(mP[p + 2]);
                // In "[+-\d]" the hyphen has \d ahead, so the result is "[+\-\d]". In "[a-z]"
                // neither neighbour is a class escape, and the hyphen is copied as a range.
                if (lastWasClassEscape || nextIsClassEscape) {
                    text += "\\-";
                    ++p;
                    lastWasClassEscape = false;
                    continue;
                }
            }
            lastWasClassEscape = false;
            text += c;
            ++p;
        }
        if (p >= mP.size())
            return false;
        text += ']';
        out->text = std::move(text);
        mPos = p + 1;
        return true;
    }

    const std::string& mP;
    size_t mPos = 0;
};

std::string emit(const Node& node);

// Without the parentheses a quantifier would bind to the last character only: "ab" repeated twice
// must be "(?:ab){2,2}", not "ab{2,2}".
std::string group(const std::string& text) { return "(?:" + text + ")"; }

std::string emit(const Node& node)
{
    switch (node.kind) {
    case Node::Empty:
        return "";
    case Node::Atom:
        return node.text;
    case Node::Concat: {
        std::string out;
        for (const Node& child : node.children)
            out += group(emit(child));
        return out;
    }
    case Node::Alt: {
        std::string out;
        for (size_t i = 0; i < node.children.size(); ++i)
            out += (i ? "|" : "") + group(emit(node.children[i]));
        return out;
    }
    case Node::Repeat: {
        std::string q;
        if (node.max < 0)
            q = "{" + std::to_string(node.min) + ",}";
        else
            q = "{" + std::to_string(node.min) + "," + std::to_string(node.max) + "}";
        return group(emit(node.children[0])) + q;
    }
    }
    return "";
}

// Strings that are prefixes of some string of the node's language.
std::string prefix(const Node& node)
{
    switch (node.kind) {
    case Node::Empty:
        return "";
    case Node::Atom:
        // One atom has two prefixes: nothing and itself.
        return group(node.text) + "?";
    case Node::Concat: {
        if (node.children.empty())
            return "";
        std::string out;
        std::string head;
        // A prefix ends inside some child with all earlier children complete, so there is one
        // branch per child and head collects the complete ones. For "ab" the branches amount to
        // "a?" and "ab?", which take "", "a" and "ab".
        for (size_t i = 0; i < node.children.size(); ++i) {
            out += (i ? "|" : "") + head + group(prefix(node.children[i]));
            head += group(emit(node.children[i]));
        }
        return out;
    }
    case Node::Alt: {
        std::string out;
        for (size_t i = 0; i < node.children.size(); ++i)
            out += (i ? "|" : "") + group(prefix(node.children[i]));
        return out;
    }
    case Node::Repeat: {
        // Also keeps max - 1 below from becoming -1.
        if (node.max == 0)
            return "";
        const std::string body = group(emit(node.children[0]));
        const std::string rest = group(prefix(node.children[0]));
        // Some complete rounds, then one that may be unfinished. The minimum is ignored because
        // unfinished text may hold fewer rounds: "a{2,3}" gives up to two a's and an optional
        // third.
        if (node.max < 0)
            return body + "*" + rest;
        return body + "{0," + std::to_string(node.max - 1) + "}" + rest;
    }
    }
    return "";
}

}  // namespace

StdRegexMatcher::StdRegexMatcher() = default;
StdRegexMatcher::~StdRegexMatcher() = default;

// Returns false and leaves out untouched when the pattern lies outside the parser's subset.
bool StdRegexMatcher::prefixPattern(const std::string& pattern, std::string* out)
{
    Node root;
    if (!Parser(pattern).parse(&root))
        return false;
    *out = prefix(root);
    return true;
}

namespace {

struct CompiledPattern {
    std::shared_ptr<const std::regex> full;
    std::shared_ptr<const std::regex> prefix;
};

// Throws std::regex_error for a pattern std::regex does not take.
CompiledPattern compileValidationPattern(const std::string& pattern)
{
    CompiledPattern compiled;
    // The class fix-up of the prefix builder also applies to the full pattern.
    Node root;
    if (Parser(pattern).parse(&root))
        compiled.full = std::make_shared<const std::regex>(emit(root), std::regex::ECMAScript);
    else
        compiled.full = std::make_shared<const std::regex>(pattern, std::regex::ECMAScript);
    std::string prefixText;
    if (StdRegexMatcher::prefixPattern(pattern, &prefixText)) {
        // The prefix text repeats the earlier children in each branch, so it can exceed the
        // library's limits even though the full pattern compiled.
        try {
            compiled.prefix = std::make_shared<const std::regex>(prefixText, std::regex::ECMAScript);
        } catch (const std::regex_error&) {
            compiled.prefix.reset();  // full matches still work
        }
    }
    return compiled;
}

CompiledPattern cachedValidationPattern(const std::string& pattern)
{
    static std::mutex mutex;
    // Entries are never removed, so the cache grows with the number of distinct patterns.
    static std::unordered_map<std::string, CompiledPattern> cache;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (auto it = cache.find(pattern); it != cache.end())
            return it->second;
    }
    // Compiled without the lock, so a slow pattern does not hold up other callers. Two threads may
    // compile the same pattern; emplace then keeps the entry that came first, and both get that
    // one. An exception leaves the cache unchanged, so a bad pattern is compiled and throws again
    // on each try.
    CompiledPattern compiled = compileValidationPattern(pattern);
    std::lock_guard<std::mutex> lock(mutex);
    return cache.emplace(pattern, std::move(compiled)).first->second;
}

}  // namespace

void StdRegexMatcher::setRegexString(const CEGUI::String& regex)
{
    CompiledPattern compiled;
    try {
        compiled = cachedValidationPattern(std::string(regex.c_str()));
    } catch (const std::regex_error& error) {
        // The broken state must be complete before the throw. The rejected pattern is kept, so
        // getRegexString returns it.
        mPattern = regex;
        mFull.reset();
        mPrefix.reset();
        mBroken = true;
        CEGUI_THROW(CEGUI::InvalidRequestException("Bad validation string '" + regex + "': " + error.what()));
    }
    mPattern = regex;
    mFull = std::move(compiled.full);
    mPrefix = std::move(compiled.prefix);
    mBroken = false;
}

CEGUI::RegexMatcher::MatchState StdRegexMatcher::getMatchStateOfString(const CEGUI::String& text) const
{
    if (mBroken)
        return text.empty() ? MS_PARTIAL : MS_INVALID;
    // No pattern has been set yet, so any text passes.
    if (!mFull)
        return MS_VALID;
    const std::string utf8(text.c_str());
    // The full expression goes first because a complete match also fits the prefix one and would
    // be reported as partial. With "[1-9]+[0-9]*", "10" is valid, "" is partial and "0" is
    // invalid.
    if (std::regex_match(utf8, *mFull))
        return MS_VALID;
    if (mPrefix && std::regex_match(utf8, *mPrefix))
        return MS_PARTIAL;
    return MS_INVALID;
}

}  // namespace VORN
