// A scope in which the plan-notation records of some beams are known in advance: while it lives,
// Beam2::findDrawingSetting on the same thread answers from it for the beams it holds instead of
// searching the settings library by name. A settings panel refresh, which resolves dozens of
// values of every selected beam, looks each beam's record up once this way.
#pragma once

#include <memory>
#include <unordered_map>

namespace zel {

class Beam2;
class Beam2D_Data;

class DrawingSettingScope {
public:
    using Known = std::unordered_map<const Beam2*, std::shared_ptr<Beam2D_Data>>;
    // known must outlive the scope and stay unchanged while it lives; scopes nest.
    explicit DrawingSettingScope(const Known& known);
    ~DrawingSettingScope();
    DrawingSettingScope(const DrawingSettingScope&) = delete;
    DrawingSettingScope& operator=(const DrawingSettingScope&) = delete;

    // The records known on this thread, null outside a scope.
    static const Known* current();

private:
    const Known* previous_;
};

}  // namespace zel
