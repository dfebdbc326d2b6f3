// Small shared types of the render system: frame-buffer parts, stencil state, primitive kinds,
// buffer kinds and shader stages.
#pragma once

#include <cstdint>

namespace VORN {

enum FrameBufferType : unsigned {
    FBT_COLOUR = 0x1,
    FBT_DEPTH = 0x2,
    FBT_STENCIL = 0x4
};

enum CompareFunction {
    CMPF_ALWAYS_FAIL,
    CMPF_ALWAYS_PASS,
    CMPF_LESS,
    CMPF_LESS_EQUAL,
    CMPF_EQUAL,
    CMPF_NOT_EQUAL,
    CMPF_GREATER_EQUAL,
    CMPF_GREATER
};

enum StencilOperation {
    SOP_KEEP,
    SOP_ZERO,
    SOP_REPLACE,
    SOP_INCREMENT,
    SOP_DECREMENT,
    SOP_INCREMENT_WRAP,
    SOP_DECREMENT_WRAP,
    SOP_INVERT
};

struct StencilStateOp {
    StencilOperation stencilFailOp = SOP_KEEP;
    StencilOperation stencilPassOp = SOP_KEEP;
    StencilOperation stencilDepthFailOp = SOP_KEEP;
    CompareFunction compareOp = CMPF_ALWAYS_PASS;

    bool operator==(const StencilStateOp&) const = default;
};

struct StencilParams {
    bool enabled = false;
    uint8_t readMask = 0xFF;
    uint8_t writeMask = 0xFF;
    StencilStateOp stencilFront;
    StencilStateOp stencilBack;

    bool operator==(const StencilParams&) const = default;
};

// Primitive kinds of a vertex array object.
enum OperationType {
    OT_POINT_LIST = 1,
    OT_LINE_LIST = 2,
    OT_LINE_STRIP = 3,
    OT_TRIANGLE_LIST = 4,
    OT_TRIANGLE_STRIP = 5,
    OT_TRIANGLE_FAN = 6
};

// How a GPU buffer is used: immutable buffers take their data at creation, default ones through
// upload, dynamic ones through map and unmap.
enum BufferType {
    BT_IMMUTABLE = 0,
    BT_DEFAULT = 1,
    BT_DYNAMIC_DEFAULT = 2,
    BT_DYNAMIC_PERSISTENT = 3,
    BT_DYNAMIC_PERSISTENT_COHERENT = 4
};

enum ShaderType {
    VertexShader = 0,
    PixelShader,
    GeometryShader,
    HullShader,
    DomainShader,
    NumShaderTypes
};

}  // namespace VORN
