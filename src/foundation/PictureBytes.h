// The bytes of a picture (PNG, JPEG) that copies share: an immutable block behind a reference
// count, read like a const std::string. The many bar rows an import places on the same few
// pictures of a book hold one block between them instead of a copy each.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace zel {

class PictureBytes {
public:
    PictureBytes() = default;
    // Takes the bytes into a block of its own; empty bytes hold no block.
    explicit PictureBytes(std::string bytes) { assign(std::move(bytes)); }

    // A new block with these bytes: other holders of the old block keep it unchanged.
    PictureBytes& operator=(std::string bytes)
    {
        assign(std::move(bytes));
        return *this;
    }
    void clear() { block_.reset(); }

    const std::string& str() const { return block_ ? *block_ : empty_(); }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }

    bool empty() const { return !block_; }
    size_t size() const { return block_ ? block_->size() : 0; }
    const char* data() const { return str().data(); }
    std::string::const_iterator begin() const { return str().begin(); }
    std::string::const_iterator end() const { return str().end(); }
    std::string substr(size_t pos, size_t count = std::string::npos) const { return str().substr(pos, count); }
    // Whether both hold the same block (not only equal bytes).
    bool sharesWith(const PictureBytes& other) const { return block_ == other.block_; }

    friend bool operator==(const PictureBytes& a, const PictureBytes& b)
    {
        return a.block_ == b.block_ || a.str() == b.str();
    }
    friend bool operator==(const PictureBytes& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const PictureBytes& a, std::string_view b) { return std::string_view(a.str()) == b; }
    friend bool operator==(const PictureBytes& a, const char* b) { return std::string_view(a.str()) == b; }
    friend std::ostream& operator<<(std::ostream& out, const PictureBytes& bytes) { return out << bytes.str(); }

private:
    void assign(std::string bytes)
    {
        if (bytes.empty())
            block_.reset();
        else
            block_ = std::make_shared<const std::string>(std::move(bytes));
    }
    static const std::string& empty_()
    {
        static const std::string none;
        return none;
    }

    std::shared_ptr<const std::string> block_;
};

}  // namespace zel
