// The property entry lookup as it was before the entries of a set were read once: a scan of the
// owner's children and their properties per lookup. Kept as the reference that
// findPropertyEntry and GfcPropertyEntries are compared with.
#pragma once

#include "foundation/Utf8Text.h"
#include "gfc/BaseObject.h"
#include "gfc/GfcClasses.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace gfcentryscan {

inline zel::GFCIO::BaseObject* scanPropertyEntry(const zel::GFCIO::BaseObject* owner, std::u16string_view attribute,
                                                 std::u16string_view value)
{
    if (!owner)
        return nullptr;
    std::string wanted;
    if (std::all_of(value.begin(), value.end(), [](char16_t c) { return c < 0x80; }))
        wanted.assign(value.begin(), value.end());
    else
        wanted = zel::toUtf8(value);
    for (zel::GFCIO::BaseObject* child : owner->children) {
        if (!child->entity)
            continue;
        const auto& e = *child->entity;
        for (int i = 0; i < e.getPropCount(); ++i) {
            const gfc::engine::CProperty prop = e.getProps(i);
            if (prop.name() != attribute)
                continue;
            if (auto s = prop.value().as<gfc::engine::CStringValue>(); s && s->utf8() == wanted)
                return child;
        }
    }
    return nullptr;
}

}  // namespace gfcentryscan
