// The update of the program: the updater and an update package fetched from the online server on
// a worker, each checked against its detached Ed25519 signature ("<name>.sig") under the public
// key of the global setting "UpdatePublicKey" (none is built in), the package tested as a zip
// archive, the updater copied into the start folder and started with an argument vector naming
// the running program and the package.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace boost::asio {
class io_context;
}

namespace zel {

enum class UpdateTarget { Newest, Stable };

inline constexpr const char* kUpdaterFileName = "updater.exe";
inline constexpr const char* kUpdatePublicKeyKey = "UpdatePublicKey";
inline constexpr const char* kSignatureSuffix = ".sig";

// "request.update" (newest) or "static.update" (stable).
const char* updatePackageName(UpdateTarget target);

// The body of a file request (message 16): varint 0, the user header, the name, varint 0.
std::string updateFileRequest(const std::string& name);

// What a download brought: the local paths of the four files (empty when not received).
struct UpdateFiles {
    std::string updater;
    std::string updaterSignature;
    std::string package;
    std::string packageSignature;
};

// The work of the update task (worker thread): removes part files (".pie") left in the receive
// folder, connects, and asks for the updater, its signature, the package and the package's
// signature, each only after the one before came. progress is told each step of the whole: 0.01
// once the updater came, then 0.99 x each step of the package's transfer.
// 0 when all four came, -1 otherwise.
int downloadUpdate(boost::asio::io_context& context, const std::string& host, const std::string& port,
                   UpdateTarget target, const std::function<void(float)>& progress, UpdateFiles& files);

// True when the signature file holds a valid Ed25519 signature of the file's bytes under the
// public key given as 64 hex digits (the 32 key bytes). why names the failure otherwise.
bool verifyDetachedSignature(const std::string& file, const std::string& signatureFile,
                             const std::string& publicKeyHex, std::string* why = nullptr);

// True when the file opens as a zip archive and its index loads.
bool isZipArchive(const std::string& path);

enum class UpdateHandOffResult {
    NoPackage,   // nothing at the package path: nothing happens
    Refused,     // a file failed its check (both removed) or the package is no zip archive (removed)
    CopyFailed,  // the updater could not be put into the start folder (the user was told)
    Started,     // the updater runs: the program should end through its normal close
};

// The hand-off on the application thread after a successful download. why tells a refusal.
UpdateHandOffResult handOverUpdate(const UpdateFiles& files, const std::string& startFolder, std::string* why = nullptr);

// The argument the updater is started with: "mainexe=<program>|&&|update_filepth=<package>".
std::string updaterArgument(const std::string& programPath, const std::string& packagePath);

}  // namespace zel
