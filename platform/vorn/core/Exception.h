// The engine's exception: a numeric code, a description and the operation that raised it.
// The kinds below derive from it so that callers can catch a kind or the whole family.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace VORN {

class Exception : public std::exception {
public:
    // Numbered from 0 by position, so a code inserted in the middle renumbers those after it.
    enum ExceptionCodes {
        ERR_CANNOT_WRITE_TO_FILE,
        ERR_INVALID_STATE,
        ERR_INVALIDPARAMS,
        ERR_RENDERINGAPI_ERROR,
        ERR_DUPLICATE_ITEM,
        // Shares the value 4 with ERR_DUPLICATE_ITEM, so the two cannot be told apart by number;
        // counting goes on from it, which makes ERR_FILE_NOT_FOUND 5.
        ERR_ITEM_NOT_FOUND = ERR_DUPLICATE_ITEM,
        ERR_FILE_NOT_FOUND,
        ERR_INTERNAL_ERROR,
        ERR_RT_ASSERTION_FAILED,
        ERR_NOT_IMPLEMENTED,
        ERR_INVALID_CALL
    };

    Exception(int number, std::string description, std::string source);
    Exception(int number, std::string description, std::string source, const char* type, const char* file,
              long line);

    int getNumber() const noexcept { return mNumber; }
    const std::string& getDescription() const noexcept { return mDescription; }
    const std::string& getSource() const noexcept { return mSource; }
    const char* getFile() const noexcept { return mFile; }
    long getLine() const noexcept { return mLine; }
    // Kind, description, source and, when known, file and line, in one text.
    const std::string& getFullDescription() const noexcept { return mFullDescription; }
    // The pointer leads into the exception's own string, so it is valid only while that object
    // lives unchanged.
    const char* what() const noexcept override { return mFullDescription.c_str(); }

private:
    int mNumber;
    std::string mDescription;
    std::string mSource;
    // Kept as a bare pointer, neither copied nor freed: the text must outlive the exception, as a
    // __FILE__ literal does. Null means the place is unknown.
    const char* mFile = nullptr;
    long mLine = 0;
    // Filled in the constructor, so that the noexcept getters need not allocate.
    std::string mFullDescription;
};

// #Name turns the class name into the literal shown in the message, so text and type cannot drift
// apart.
#define VORN_DECLARE_EXCEPTION(Name)                                                                  \
    class Name : public Exception {                                                                   \
    public:                                                                                           \
        Name(int number, std::string description, std::string source, const char* file = nullptr,     \
             long line = 0)                                                                           \
            : Exception(number, std::move(description), std::move(source), #Name, file, line)         \
        {                                                                                             \
        }                                                                                             \
    };

VORN_DECLARE_EXCEPTION(UnimplementedException)
VORN_DECLARE_EXCEPTION(FileNotFoundException)
VORN_DECLARE_EXCEPTION(IOException)
VORN_DECLARE_EXCEPTION(InvalidStateException)
VORN_DECLARE_EXCEPTION(InvalidParametersException)
VORN_DECLARE_EXCEPTION(ItemIdentityException)
VORN_DECLARE_EXCEPTION(InternalErrorException)
VORN_DECLARE_EXCEPTION(RenderingAPIException)
VORN_DECLARE_EXCEPTION(RuntimeAssertionException)
VORN_DECLARE_EXCEPTION(InvalidCallException)

#undef VORN_DECLARE_EXCEPTION

// Throws the kind of exception that belongs to the code.
[[noreturn]] void throwException(int code, const std::string& description, const std::string& source,
                                 const char* file = nullptr, long line = 0);

}  // namespace VORN

// A macro, so that __FILE__ and __LINE__ name the place of use; the leading :: lets it work inside
// any namespace.
#define VORN_EXCEPT(code, description, source) \
    ::VORN::throwException(code, description, source, __FILE__, __LINE__)
