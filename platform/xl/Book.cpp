#include "xl/Book.h"

#include "xl/ImageInfo.h"
#include "xl/Io.h"
#include "xl/Text.h"
#include "os/FileReplacer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xl {

Book::Book(Kind kind) : kind_(kind) { reset(); }

Book::~Book() = default;

void Book::reset() {
    sheets_.clear();
    warnings_.clear();
    formats_.clear();
    numberFormats_.clear();
    fonts_.clear();
    pictures_.clear();
    if (kind_ == Kind::Xlsx) fonts_.emplace_back(new Font("Calibri", 11));
    else fonts_.emplace_back(new Font("Arial", 10));
}

// ---- sheets ----

Sheet* Book::addSheet(std::string_view name) {
    sheets_.emplace_back(new Sheet(this, name));
    return sheets_.back().get();
}

Sheet* Book::addSheet(std::u16string_view name) { return addSheet(std::string_view(detail::toUtf8(name))); }

Sheet* Book::getSheet(int index) const {
    if (index < 0 || index >= sheetCount()) return nullptr;
    return sheets_[static_cast<std::size_t>(index)].get();
}

// ---- formats and fonts ----

Format* Book::addFormat(const Format* init) {
    const int index = formatSize();
    formats_.emplace_back(new Format(this, defaultFont(), index));
    Format* f = formats_.back().get();
    if (init) {
        *f = *init;
        f->book_ = this;
        f->index_ = index;
        if (!ownsFont(f->font_)) f->font_ = defaultFont();
    }
    return f;
}

void Book::printSheetsOnePageWide() {
    for (const auto& sheet : sheets_)
        if (sheet) sheet->printOnePageWideUnlessSet();
}

Format* Book::numberFormat(const Format* base, std::string_view numFormat) {
    const int baseIndex = base && ownsFormat(base) ? base->index() : -1;
    const auto key = std::make_pair(baseIndex, std::string(numFormat));
    if (const auto it = numberFormats_.find(key); it != numberFormats_.end()) return it->second;
    Format* made = addFormat(baseIndex >= 0 ? base : nullptr);
    made->setNumFormat(numFormat);
    numberFormats_.emplace(key, made);
    return made;
}

Font* Book::addFont(const Font* init) {
    const Font& base = init ? *init : *defaultFont();
    fonts_.emplace_back(new Font(base));
    return fonts_.back().get();
}

Format* Book::format(int index) const {
    if (index < 0 || index >= formatSize()) return nullptr;
    return formats_[static_cast<std::size_t>(index)].get();
}

Font* Book::font(int index) const {
    if (index < 0 || index >= fontSize()) return nullptr;
    return fonts_[static_cast<std::size_t>(index)].get();
}

bool Book::ownsFont(const Font* f) const {
    for (const auto& p : fonts_)
        if (p.get() == f) return true;
    return false;
}

bool Book::ownsFormat(const Format* f) const {
    for (const auto& p : formats_)
        if (p.get() == f) return true;
    return false;
}

// ---- pictures ----

int Book::addPicture2(const char* data, unsigned size) {
    if (!data || size == 0) {
        error_ = "no picture data";
        return -1;
    }
    Picture pic;
    pic.bytes.assign(data, size);
    if (!detail::readImageInfo(pic.bytes, &pic)) {
        error_ = "unknown picture format";
        return -1;
    }
    for (std::size_t i = 0; i < pictures_.size(); ++i)
        if (pictures_[i].bytes == pic.bytes) return static_cast<int>(i);
    pictures_.push_back(std::move(pic));
    error_ = "ok";
    return static_cast<int>(pictures_.size() - 1);
}

const Picture* Book::picture(int index) const {
    if (index < 0 || index >= pictureSize()) return nullptr;
    return &pictures_[static_cast<std::size_t>(index)];
}

PictureType Book::getPicture(int index, const char** data, unsigned* size) const {
    const Picture* p = picture(index);
    if (!p) return PICTURETYPE_ERROR;
    if (data) *data = p->bytes.data();
    if (size) *size = static_cast<unsigned>(p->bytes.size());
    return p->type;
}

// ---- files ----

bool Book::save(std::u16string_view path) { return save(std::string_view(detail::toUtf8(path))); }
bool Book::load(std::u16string_view path) { return load(std::string_view(detail::toUtf8(path))); }

bool Book::save(std::string_view pathView) {
    const std::string path(pathView);
    if (path.empty()) {
        error_ = "empty file name";
        return false;
    }
    // The book keeps the old file's mode, and a symbolic link keeps pointing at the new book.
    os::FileReplacer replacer(path);
    if (replacer.status() == os::FileReplacer::Status::NotWritable) {
        error_ = "can't replace file: " + std::string(std::strerror(EACCES));
        return false;
    }
    const int fd = replacer.createTemp();
    if (fd < 0) {
        error_ = "can't open file for writing: " + std::string(std::strerror(errno));
        return false;
    }
    ::close(fd);
    const std::string tmp = replacer.tempPath();
    bool ok;
    if (kind_ == Kind::Xlsx) {
        ok = detail::writeXlsx(*this, tmp);
    } else {
        std::string bytes;
        ok = detail::writeXls(*this, &bytes);
        if (ok && !detail::writeWholeFile(tmp, bytes)) {
            error_ = "can't write file: " + std::string(std::strerror(errno));
            ok = false;
        }
    }
    if (ok && !replacer.commit()) {
        error_ = "can't replace file: " + std::string(std::strerror(errno));
        ok = false;
    }
    if (!ok)
        return false;
    error_ = "ok";
    return true;
}

bool Book::saveRaw(std::string* out) {
    if (kind_ == Kind::Xls) {
        if (!detail::writeXls(*this, out)) return false;
        error_ = "ok";
        return true;
    }
    char name[] = "/tmp/xl-raw-XXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0) {
        error_ = "can't create temporary file";
        return false;
    }
    ::close(fd);
    bool ok = detail::writeXlsx(*this, name) && detail::readWholeFile(name, out, &error_);
    ::unlink(name);
    if (ok) error_ = "ok";
    return ok;
}

bool Book::load(std::string_view pathView) {
    std::string bytes;
    if (!detail::readWholeFile(std::string(pathView), &bytes, &error_)) return false;
    return loadRaw(bytes.data(), bytes.size());
}

bool Book::loadRaw(const char* data, std::size_t size) {
    std::string_view bytes(data ? data : "", data ? size : 0);
    bool ok;
    if (bytes.size() >= 4 && bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4)) {
        kind_ = Kind::Xlsx;
        reset();
        ok = detail::readXlsx(*this, bytes);
    } else if (bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        kind_ = Kind::Xls;
        reset();
        ok = detail::readXls(*this, bytes);
    } else {
        reset();
        error_ = "unknown file format";
        return false;
    }
    if (!ok) {
        std::string why = error_;
        reset();  // no half-read book
        error_ = why;
        return false;
    }
    error_ = "ok";
    return true;
}

bool Book::setLocale(const char* locale) {
    if (locale && (std::strcmp(locale, "UTF-8") == 0 || std::strcmp(locale, "utf-8") == 0 ||
                   std::strcmp(locale, "utf8") == 0)) {
        return true;
    }
    error_ = "only UTF-8 texts are supported";
    return false;
}

Book* xlCreateBookW() { return new Book(Book::Kind::Xls); }
Book* xlCreateBookA() { return new Book(Book::Kind::Xls); }
Book* xlCreateXMLBookW() { return new Book(Book::Kind::Xlsx); }
Book* xlCreateXMLBookA() { return new Book(Book::Kind::Xlsx); }

namespace detail {

bool writeWholeFile(const std::string& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        int e = errno;
        ::close(fd);
        errno = e;
        return false;
    }
    return ::close(fd) == 0;
}

bool readWholeFile(const std::string& path, std::string* out, std::string* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = "can't open file: " + std::string(std::strerror(errno));
        return false;
    }
    out->clear();
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            *error = "can't read file: " + std::string(std::strerror(errno));
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out->append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

}  // namespace detail

}  // namespace xl
