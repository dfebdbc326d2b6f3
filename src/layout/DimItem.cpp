#include "layout/DimItem.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <cstdio>

#include "layout/DimBatch.h"
#include "layout/SpinGuard.h"
#include "render/TextElement.h"
#include "vorn/core/Math.h"

namespace zel {

using VORN::Quaternion;
using VORN::Vector3;

DimItem::DimItem(std::shared_ptr<TextElement> label_, DimBatch* batch_) : label(std::move(label_)), batch(batch_)
{
    flip = Quaternion(VORN::Radian(VORN::Math::PI), Vector3::UNIT_Y);
    if (!label) return;
    label->valueSource = this;
    label->setAllowedChars(VORN::UTFString("0123456789+-"));
    label->setCharWidth(0.65f);
    std::shared_ptr<EventMaintainer> keep;
    if (EventMaintainer* m = label->maintainer(keep)) {
        TextElement* element = label.get();
        m->addHandler(element, kEventEditCommitted, makeEvent(kEventEditCommitted, [this] { onValueEdited(); }));
        m->addHandler(element, kEventEditStarted, makeEvent(kEventEditStarted, [element] {
                          element->setSelection(0, int32_t(element->text.size()));
                      }));
    }
}

DimItem::~DimItem()
{
    if (!label) return;
    if (label->valueSource == this) label->valueSource = nullptr;
    std::shared_ptr<EventMaintainer> keep;
    if (EventMaintainer* m = label->maintainer(keep)) m->removeSponsor(label.get());
}

void DimItem::setStyle(const dim_style& value)
{
    if (!style) style = std::make_shared<dim_style>();
    *style = value;
    updateGeometry();
}

std::array<Vector3, 6> DimItem::lineVerticesCopy() const
{
    SpinGuard guard(vertexLock_);
    return lineVertices;
}

std::array<Vector3, 4> DimItem::tickVerticesCopy() const
{
    SpinGuard guard(vertexLock_);
    return tickVertices;
}

void DimItem::copyVertices(Vector3* lines, Vector3* ticks) const
{
    SpinGuard guard(vertexLock_);
    std::copy(lineVertices.begin(), lineVertices.end(), lines);
    std::copy(tickVertices.begin(), tickVertices.end(), ticks);
}

void DimItem::appendVertices(Vector3Array& lines, Vector3Array& ticks) const
{
    SpinGuard guard(vertexLock_);
    // Each array in one block copy.
    lines.append(lineVertices.begin(), lineVertices.end());
    ticks.append(tickVertices.begin(), tickVertices.end());
}

void DimItem::appendVerticesOneByOne(Vector3Array& lines, Vector3Array& ticks) const
{
    SpinGuard guard(vertexLock_);
    for (const Vector3& v : lineVertices) lines.push_back(v);
    for (const Vector3& v : tickVertices) ticks.push_back(v);
}

void DimItem::writeLabel(const std::string& text)
{
    lengthText = text;
    if (!label) return;
    muted = 1;
    // The accepted characters only limit what is typed into the label: the text written here
    // is shown whole, so a repeated span keeps its "6000x3" rather than losing the "x".
    label->setText(VORN::UTFString(text));
    muted = 0;
}

void DimItem::updateGeometry()
{
    const dim_style& st = styleInForce();
    const float s = st.scale;
    const float h = textHeight != -1.0f ? textHeight : st.textHeight;
    const Vector3 a = start, b = end;
    const float e = offset;
    alongZ = std::fabs(a.x - b.x) > std::fabs(a.z - b.z) ? 0 : 1;
    float gA = 0, gB = 0, L = 0;
    Vector3 u, w;
    if (!alongZ) {
        const float lineZ = (e > 0 ? std::min(a.z, b.z) : std::max(a.z, b.z)) + e;
        gA = std::fabs(lineZ - a.z);
        gB = std::fabs(lineZ - b.z);
        L = std::fabs(a.x - b.x);
        centre = Vector3((a.x + b.x) / 2, (a.y + b.y) / 2, lineZ);
        u = Vector3::UNIT_X;
        w = Vector3::UNIT_Z;
    } else {
        const float lineX = (e > 0 ? std::min(a.x, b.x) : std::max(a.x, b.x)) + e;
        gA = std::fabs(lineX - a.x);
        gB = std::fabs(lineX - b.x);
        L = std::fabs(a.z - b.z);
        centre = Vector3(lineX, (a.y + b.y) / 2, (a.z + b.z) / 2);
        u = Vector3::NEGATIVE_UNIT_Z;
        w = Vector3::UNIT_X;
    }
    const float sigma = e > 0 ? 1.0f : -1.0f;
    auto world = [&](float uu, float ww) { return centre + u * uu + w * ww; };
    std::array<Vector3, 6> lines{
        world(-L / 2 - s * st.lineOvershoot, 0), world(L / 2 + s * st.lineOvershoot, 0),
        world(-L / 2, sigma * s * st.extensionOvershoot), world(-L / 2, -sigma * gA),
        world(L / 2, sigma * s * st.extensionOvershoot), world(L / 2, -sigma * gB)};
    const float k = s * st.tickSize / std::sqrt(2.0f);
    std::array<Vector3, 4> ticks{world(-L / 2 + k, -k), world(-L / 2 - k, k), world(L / 2 + k, -k),
                                 world(L / 2 - k, k)};
    {
        SpinGuard guard(vertexLock_);
        lineVertices = lines;
        tickVertices = ticks;
    }

    if (!customText.empty()) {
        writeLabel(customText.asUTF8());
    } else {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%d", int(std::lround(double(L) * 1000.0)));
        writeLabel(buf);
    }
    if (label) {
        label->setFontSize(h * s);
        label->setSize(s * st.textBoxWidth, 0.01f);
        label->setVisibilityFlags(1);
        label->setAlignment(1, 1);
        label->setLineAlign(1);
        label->setTextColour(VORN::ColourValue(0, 1, 0, 1));
        label->setBackgroundColour(VORN::ColourValue(1, 1, 1, 1));
        label->setFrameColour(VORN::ColourValue(135 / 255.0f, 59 / 255.0f, 8 / 255.0f, 1));
        label->frameWidth = 0.002f;
        label->contentMargin = 0.01f;
        label->setSpaceMode(1);
    }
    const float lift = 0.6f * h * s + s * st.textGap;
    textOffset = Vector3(0, textBelow ? -lift : lift, 0);
    textOrientation = !alongZ ? Quaternion(Vector3::UNIT_X, Vector3::NEGATIVE_UNIT_Z, Vector3::UNIT_Y)
                              : Quaternion(Vector3::NEGATIVE_UNIT_Z, Vector3::NEGATIVE_UNIT_X, Vector3::UNIT_Y);
    previousLength = currentLength;
    currentLength = L;
    if (batch) batch->markRenderDataDirty();
}

Vector3 DimItem::editDirection() const
{
    const Vector3 fixed = movingEnd == 0 ? start : end;
    const Vector3 moving = movingEnd == 0 ? end : start;
    Vector3 d = moving - fixed;
    d.y = 0;
    if (std::fabs(d.z) > std::fabs(d.x))
        d.x = 0;
    else
        d.z = 0;
    if (d.squaredLength() <= 0) {
        // A zero-length item moves along its own axis.
        return alongZ ? Vector3::UNIT_Z : Vector3::UNIT_X;
    }
    d.normalise();
    return d;
}

void DimItem::moveEnd(const Vector3& displacement)
{
    if (movingEnd == 0)
        end += displacement;
    else
        start += displacement;
}

int64_t DimItem::typedMillimetres(const std::string& text, int64_t current)
{
    // "+300" and "-300" change the present length by that much; a plain number is the length.
    const bool relative = !text.empty() && (text[0] == '+' || text[0] == '-');
    const char* first = text.data() + (relative ? 1 : 0);
    const char* last = text.data() + text.size();
    int64_t v = 0;
    if (first != last) {
        const auto [ptr, ec] = std::from_chars(first, last, v);
        if (ec != std::errc() || ptr != last || v < 0 || v > kMaxTypedMillimetres) return -1;
    } else if (relative) {
        return -1;
    }
    if (!relative) return v;
    const int64_t length = text[0] == '+' ? current + v : current - v;
    return length < 0 || length > kMaxTypedMillimetres ? -1 : length;
}

void DimItem::onValueEdited()
{
    if (muted || !label) return;
    const std::string text = label->text.asUTF8();
    const int64_t current = std::llround(double(currentLength) * 1000.0);
    const int64_t v = typedMillimetres(text, current);
    if (v == current) return;
    if (v < 0 || v > kMaxTypedMillimetres) {
        writeLabel(std::to_string(current));
        return;
    }
    changeLength(float(double(v) / 1000.0 - double(currentLength)));
}

void DimItem::showLengthChange(float change)
{
    if (muted) return;
    if (!dragging_) {
        dragging_ = true;
        dragStart_ = start;
        dragEnd_ = end;
    }
    start = dragStart_;
    end = dragEnd_;
    moveEnd(editDirection() * change);
    updateGeometry();
}

void DimItem::endShownChange()
{
    if (!dragging_) return;
    dragging_ = false;
    start = dragStart_;
    end = dragEnd_;
    updateGeometry();
}

void DimItem::changeLength(float d)
{
    endShownChange();
    if (muted) return;
    const Vector3 dir = editDirection();
    moveEnd(dir * d);
    updateGeometry();
    if (!batch) return;
    std::shared_ptr<EventMaintainer> keep;
    EventMaintainer* m = maintainer(keep);
    if (!m) return;
    const auto held = batch->items();  // the items stay alive during the calls
    for (const auto& handler : m->findHandlers(this, kDimChangedEvent)) {
        if (!handler->live()) continue;
        handler->setParam("len", VORN::Any(d));
        handler->setParam("dir", VORN::Any(dir * d));
        handler->invoke(this);
    }
}

void DimItem::revertLength()
{
    if (previousLength == 0 || previousLength == currentLength) return;
    writeLabel(std::to_string(std::llround(double(previousLength) * 1000.0)));
    moveEnd(editDirection() * (previousLength - currentLength));
    currentLength = previousLength;
    updateGeometry();
}

}  // namespace zel
