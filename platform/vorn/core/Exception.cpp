/*
 * Builds the exception's full text once, at construction, and maps a numeric code to the class
 * thrown for it. throwException picks the class, whose constructor passes its own name down to the
 * long Exception constructor; that one stores the parts and joins them into the message. what()
 * and getFullDescription() then only hand out the stored text.
 */
#include "vorn/core/Exception.h"

#include <charconv>
#include <utility>

namespace VORN {

// The null file leaves the place out of the text.
Exception::Exception(int number, std::string description, std::string source)
    : Exception(number, std::move(description), std::move(source), "Exception", nullptr, 0)
{
}

Exception::Exception(int number, std::string description, std::string source, const char* type,
                     const char* file, long line)
    : mNumber(number), mDescription(std::move(description)), mSource(std::move(source)), mFile(file), mLine(line)
{
    mFullDescription = "VORN EXCEPTION(";
    char digits[24];
    // to_chars writes no terminating zero, so the digits are appended up to the returned end. 24
    // chars hold any 64-bit value with its sign.
    const auto end = std::to_chars(digits, digits + sizeof(digits), mNumber).ptr;
    mFullDescription.append(digits, end);
    mFullDescription += ":";
    mFullDescription += type ? type : "Exception";
    mFullDescription += "): ";
    mFullDescription += mDescription;
    mFullDescription += " in ";
    mFullDescription += mSource;
    if (mFile) {
        mFullDescription += " at ";
        mFullDescription += mFile;
        mFullDescription += " (line ";
        const auto lineEnd = std::to_chars(digits, digits + sizeof(digits), mLine).ptr;
        mFullDescription.append(digits, lineEnd);
        mFullDescription += ")";
    }
}

void throwException(int code, const std::string& description, const std::string& source, const char* file,
                    long line)
{
    // Every branch throws, as [[noreturn]] demands. ERR_ITEM_NOT_FOUND has the value of
    // ERR_DUPLICATE_ITEM, so it too arrives as ItemIdentityException; a case of its own would not
    // compile.
    switch (code) {
    case Exception::ERR_CANNOT_WRITE_TO_FILE:
        throw IOException(code, description, source, file, line);
    case Exception::ERR_INVALID_STATE:
        throw InvalidStateException(code, description, source, file, line);
    case Exception::ERR_INVALIDPARAMS:
        throw InvalidParametersException(code, description, source, file, line);
    case Exception::ERR_RENDERINGAPI_ERROR:
        throw RenderingAPIException(code, description, source, file, line);
    case Exception::ERR_DUPLICATE_ITEM:
        throw ItemIdentityException(code, description, source, file, line);
    case Exception::ERR_FILE_NOT_FOUND:
        throw FileNotFoundException(code, description, source, file, line);
    case Exception::ERR_INTERNAL_ERROR:
        throw InternalErrorException(code, description, source, file, line);
    case Exception::ERR_RT_ASSERTION_FAILED:
        throw RuntimeAssertionException(code, description, source, file, line);
    case Exception::ERR_NOT_IMPLEMENTED:
        throw UnimplementedException(code, description, source, file, line);
    case Exception::ERR_INVALID_CALL:
        throw InvalidCallException(code, description, source, file, line);
    default:
        throw Exception(code, description, source, "Exception", file, line);
    }
}

}  // namespace VORN
