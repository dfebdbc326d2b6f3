/*
 * Implements a material system whose datablocks hold a colour, an alpha, a texture and a drawing
 * kind, and the per-draw data its shaders read. A datablock change takes one of two paths:
 * constants are scheduled for upload into a pool slot, while anything that alters shader
 * properties flushes the renderables. preparePassHash starts a pass by hashing its properties,
 * filling a pass buffer and forgetting earlier bindings. fillBuffersForV1 then writes a record for
 * each draw and rebinds the pool and texture only when they differ from the last draw. frameEnded
 * makes the pass buffers available again.
 */
#include "render/HlmsDR.h"

#include <cmath>
#include <cstring>

#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "vorn/core/Any.h"
#include "vorn/core/BufferPacked.h"
#include "vorn/core/Camera.h"
#include "vorn/core/Exception.h"
#include "vorn/core/MurmurHash3.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/MovableObject.h"
#include "vorn/core/Renderable.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"
#include "vorn/core/Viewport.h"
#include "vorn/gl/GL3PlusRenderSystem.h"
#include "vorn/gl/GL3PlusVaoManager.h"
#include "vorn/gl/HlmsManager.h"

namespace zel {

using namespace VORN;

// Gives the properties as text such as "num_textures=1 DR_ShapLine=1", in the order of the list.
// Properties are stored by hashed key, and those whose name cannot be looked up are left out.
// createShaderCacheEntry adds the result to its error messages.
std::string describeVariant(const HlmsPropertyVec& properties)
{
    std::string out;
    for (const HlmsProperty& p : properties) {
        const std::string name = HlmsPropertyNames::lookup(p.keyName);
        if (name.empty())
            continue;
        out += (out.empty() ? "" : " ") + name + "=" + std::to_string(p.value);
    }
    return out;
}

// ---- Datablock ---------------------------------------------------------------------------------

HlmsDRDatablock::HlmsDRDatablock(IdString name, HlmsDR* creator, const HlmsMacroblock* macroblock,
                                 const HlmsBlendblock* blendblock, const HlmsParamVec& params)
    : HlmsDatablock(name, creator, macroblock, blendblock, params)
{
    // kTextureSlots marks an unused entry, so this is an empty list. calculateHash and the
    // property code stop at the first such entry.
    usedSlots.fill(kTextureSlots);
    calculateHash();
    // calculateHash asks for a slot only when the hash changes, which an untextured datablock need
    // not cause. This request makes sure there is a slot before the first upload.
    creator->requestSlot(mTextureHash, this, false);
    creator->scheduleForUpdate(this);
}

HlmsDRDatablock::~HlmsDRDatablock()
{
    // The slot goes back while the creator is still a complete HlmsDR; see the order in its
    // destructor.
    if (getAssignedPool())
        static_cast<HlmsDR*>(mCreator)->releaseSlot(this);
    if (HlmsManager* manager = mCreator->getHlmsManager())
        for (TextureSlot& slot : textures)
            manager->destroySamplerblock(slot.samplerblock);
}

void HlmsDRDatablock::setTexture(const TexturePtr& texture, const HlmsSamplerblock* samplerblock)
{
    TextureSlot& slot = textures[0];
    if (texture != slot.texture)
        slot.texture = texture;
    slot.uvSet = 0;
    HlmsManager* manager = mCreator->getHlmsManager();
    if (samplerblock && manager) {
        // The new sampler is fetched before the old one is given back, so passing the sampler
        // already in use does not release it, or the block the argument refers to, in between.
        const HlmsSamplerblock* shared = manager->getSamplerblock(*samplerblock);
        manager->destroySamplerblock(slot.samplerblock);
        slot.samplerblock = shared;
    } else if (!slot.samplerblock && manager) {
        // Without a sampler from the caller, one already set is kept; only a slot that has none
        // gets this wrapping, anisotropic default.
        HlmsSamplerblock wrap;
        wrap.mMinFilter = wrap.mMagFilter = wrap.mMipFilter = FO_ANISOTROPIC;
        wrap.mU = wrap.mV = wrap.mW = TAM_WRAP;
        slot.samplerblock = manager->getSamplerblock(wrap);
    }
    // The list is rebuilt with the occupied slots first and the end marker behind them, so setting
    // a null texture leaves it empty.
    usedSlots.fill(kTextureSlots);
    size_t used = 0;
    for (int32_t i = 0; i < kTextureSlots; ++i)
        if (textures[size_t(i)].texture)
            usedSlots[used++] = i;
    calculateHash();
    // Having a texture or not changes the shader properties, so renderables already using this
    // datablock must have their hashes worked out again.
    flushRenderables();
    static_cast<HlmsDR*>(mCreator)->scheduleForUpdate(this);
}

std::array<float, 4> HlmsDRDatablock::materialConstants() const
{
    // The factor scales the colour but not the alpha: (0.5, 0.2, 1) with factor 2 gives (1, 0.4,
    // 2), and nothing is clamped here.
    return {colour[0] * colourFactor, colour[1] * colourFactor, colour[2] * colourFactor, alpha};
}

void HlmsDRDatablock::uploadToConstBuffer(char* dstPtr, uint8_t /*dirtyFlags*/)
{
    // Four floats fill exactly the 16 bytes per slot that the HlmsDR constructor asks of the pool.
    // A further constant needs a larger slot there as well.
    const std::array<float, 4> c = materialConstants();
    std::memcpy(dstPtr, c.data(), sizeof(c));
}

// Colour, factor and alpha are plain constants in the buffer, so an upload is enough and the
// renderables need no flush.
void HlmsDRDatablock::setColour(const std::array<float, 3>& rgb)
{
    colour = rgb;
    static_cast<HlmsDR*>(mCreator)->scheduleForUpdate(this);
    calculateHash();
}

void HlmsDRDatablock::setAlpha(float value)
{
    alpha = value;
    static_cast<HlmsDR*>(mCreator)->scheduleForUpdate(this);
    calculateHash();
}

void HlmsDRDatablock::setColourFactor(float value)
{
    colourFactor = value;
    static_cast<HlmsDR*>(mCreator)->scheduleForUpdate(this);
    calculateHash();
}

void HlmsDRDatablock::setDrawKind(int32_t kind)
{
    // The kind selects shader properties and is not part of the uploaded constants, so this
    // flushes the renderables and schedules no upload.
    drawKind = kind;
    calculateHash();
    flushRenderables();
}

void HlmsDRDatablock::setAlphaTestThreshold(float threshold)
{
    HlmsDatablock::setAlphaTestThreshold(threshold);
    static_cast<HlmsDR*>(mCreator)->scheduleForUpdate(this);
}

// The hash tells draws apart by texture, sampler and UV set, and it groups datablocks when slots
// are requested. It contains the low 32 bits of the texture's address, so it differs between runs
// and must not be stored.
void HlmsDRDatablock::calculateHash()
{
    // Fold each value: hashed alone, then joined to the running hash as an eight-byte pair.
    IdString running(0u);
    auto fold = [&](uint32_t value) {
        uint32_t h = 0;
        MurmurHash3_x86_32(&value, 4, IdString::Seed, &h);
        running += IdString(h);
    };
    for (int32_t n : usedSlots) {
        if (n == kTextureSlots)
            break;
        const TextureSlot& slot = textures[size_t(n)];
        fold(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(slot.texture.get())));
        running += IdString(slot.texture->getName());
        fold(slot.samplerblock ? slot.samplerblock->mId : 0u);
        fold(slot.uvSet);
    }
    // Zero stands for no texture. A changed hash requests a slot again, so the assigned pool may
    // change with the texture.
    const uint32_t hash = usedSlots[0] == kTextureSlots ? 0u : running.mHash;
    if (hash != mTextureHash) {
        mTextureHash = hash;
        static_cast<HlmsDR*>(mCreator)->requestSlot(mTextureHash, this, false);
    }
}

void HlmsDRDatablock::setTransparent()
{
    if (transparent)
        return;
    transparent = true;
    // The blocks are copied, changed and set as new ones, since the current ones are const and may
    // serve other datablocks. There is no way back to opaque through this method.
    HlmsMacroblock macro = *getMacroblock();
    // With depth writes off, a transparent surface does not hide others drawn after it.
    macro.mDepthWrite = false;
    setMacroblock(macro);
    HlmsBlendblock blend = *getBlendblock();
    blend.mAlphaToCoverageEnabled = false;
    blend.mBlendChannelMask = HlmsBlendblock::BlendChannelAll;
    blend.mSeparateBlend = true;
    // Colours are summed and the stored alpha is multiplied by one minus the source alpha.
    // Starting from 1, two layers of alpha 0.5 leave 0.5 and then 0.25. Sums and products do not
    // depend on the order, so the layers need no sorting for this blending.
    blend.mSourceBlendFactor = SBF_ONE;
    blend.mDestBlendFactor = SBF_ONE;
    blend.mSourceBlendFactorAlpha = SBF_ZERO;
    blend.mDestBlendFactorAlpha = SBF_ONE_MINUS_SOURCE_ALPHA;
    blend.mBlendOperation = SBO_ADD;
    blend.mBlendOperationAlpha = SBO_ADD;
    setBlendblock(blend);
    calculateHash();
    flushRenderables();
}

// ---- Drawing kinds -----------------------------------------------------------------------------

const std::vector<std::string>& drawKindProperties(int32_t kind)
{
    // Built once on first use and kept until the program ends, so the returned references stay
    // valid. Kind 0 has an empty entry, and a kind outside 0 to 29 gets the shared empty list. The
    // strings become property names exactly as spelled here.
    static const std::vector<std::vector<std::string>> table = [] {
        std::vector<std::vector<std::string>> t(30);
        t[1] = {"DR_ShapLine"};
        t[2] = {"DR_StakeOut", "DR_StakeOut_mesh", "RequestGeometryShader"};
        t[3] = {"DR_StakeOut", "DR_StakeOut_line", "RequestGeometryShader"};
        const char* styles[5] = {"DR_Shap_Dotline", "DR_Shap_Dashline", "DR_Shap_LongDashline", "DR_Shap_DashDotline",
                                 "DR_Shap_LongDashDotline"};
        // Each line style fills two kinds five apart, the first with a geometry shader and the
        // second without: the dashed style, i = 1, is kind 5 and kind 10. The range 4 to 13 is
        // tested again in fillBuffersForV1.
        for (int i = 0; i < 5; ++i) {
            t[size_t(4 + i)] = {"DR_ShapLine", "DR_DashDiscard", styles[i], "RequestGeometryShader"};
            t[size_t(9 + i)] = {"DR_ShapLine", "DR_DashDiscard_lowShader", styles[i]};
        }
        t[14] = {"OverideConflictColour", "DR_StakeOut", "DR_StakeOut_mesh", "RequestGeometryShader"};
        t[15] = {"OverideConflictColour", "DR_StakeOut", "DR_StakeOut_line", "RequestGeometryShader"};
        t[16] = {"DR_StakeOutLowShader_mesh"};
        t[17] = {"DR_StakeOutLowShader_line"};
        t[18] = {"OverideConflictColour", "DR_StakeOutLowShader_mesh"};
        t[19] = {"OverideConflictColour", "DR_StakeOutLowShader_line"};
        t[20] = {"DR_ControlPoint2D", "RequestGeometryShader"};
        t[21] = {"DR_ControlPoint2D", "DR_ControlPoint2D_lowShader"};
        t[22] = {"DR_GUIElementTEXT", "DR_GUIElement2D"};
        t[23] = {"DR_GUIElementTEXT", "DR_GUIElement3D"};
        t[24] = {"DR_GUIElementImage", "DR_GUIElement2D"};
        t[25] = {"DR_GUIElementImage", "DR_GUIElement3D"};
        t[26] = {"DR_GUIElementFrame", "DR_GUIElement2D"};
        t[27] = {"DR_GUIElementFrame", "DR_GUIElement3D"};
        t[28] = {"DR_GUIElementCart", "DR_GUIElement2D"};
        t[29] = {"DR_GUIElementCart", "DR_GUIElement3D"};
        return t;
    }();
    static const std::vector<std::string> none;
    return kind >= 0 && kind < 30 ? table[size_t(kind)] : none;
}

// ---- Material system ---------------------------------------------------------------------------

HlmsDR::HlmsDR(Archive* dataFolder, ArchiveVec* libraryFolders)
    : HlmsBufferManager(HLMS_PBS, "DR", dataFolder, libraryFolders), ConstBufferPool(16)
{
}

HlmsDR::~HlmsDR()
{
    // This has to happen here and not in the base destructors: a datablock's destructor casts its
    // creator to HlmsDR and hands back its slot. The buffers follow, once no datablock uses them.
    destroyAllDatablocks();
    datablocksByName_.clear();
    destroyAllBuffers();
}

HlmsDRDatablock* HlmsDR::createDRDatablock(const std::string& name, const HlmsMacroblock& macroblock,
                                           const HlmsBlendblock& blendblock, const HlmsParamVec& params)
{
    // Names are checked before anything is created, so a duplicate throws and leaves the existing
    // datablock in place.
    if (datablocksByName_.count(name))
        throw Exception(Exception::ERR_DUPLICATE_ITEM, "drdb has been created before",
                        "HlmsDRDatablock* HlmsDR::createDRDatablock");
    auto* datablock = static_cast<HlmsDRDatablock*>(createDatablock(IdString(name), name, macroblock, blendblock, params, false));
    datablocksByName_[name] = datablock;
    return datablock;
}

HlmsDRDatablock* HlmsDR::getDRDatablock(const std::string& name) const
{
    const auto it = datablocksByName_.find(name);
    return it == datablocksByName_.end() ? nullptr : it->second;
}

HlmsDatablock* HlmsDR::createDatablockImpl(IdString name, const HlmsMacroblock* macroblock,
                                           const HlmsBlendblock* blendblock, const HlmsParamVec& params)
{
    return new HlmsDRDatablock(name, this, macroblock, blendblock, params);
}

void HlmsDR::calculateHashForPreCreate(Renderable* renderable, PiecesMap* inOutPieces)
{
    auto* datablock = static_cast<HlmsDRDatablock*>(renderable->getDatablock());
    // Without a texture the alpha test is dropped from the variant.
    if (getProperty(HlmsPropertyNames::add("alpha_test")) && !datablock->hasTexture())
        unsetProperty(HlmsPropertyNames::add("alpha_test"));
    if (datablock->hasTexture())
        setProperty("num_textures", 1);
    setProperty("CADCOLORVERSON", 1);
    // Every property set here becomes part of the shader variant, which is why a change of kind,
    // texture or transparency has to flush the renderables.
    for (const std::string& p : drawKindProperties(datablock->drawKind))
        setProperty(p, 1);
    if ((datablock->drawKind == 24 || datablock->drawKind == 25) && datablock->hasTexture() &&
        datablock->textures[0].texture && datablock->textures[0].texture->getTextureType() == TEX_TYPE_2D)
        setProperty("DR_TEX_TYPE_2D", 1);
    if (datablock->transparent)
        setProperty("DR_Transparent_Pass", 1);
    const CullingMode cull = datablock->getMacroblock()->mCullMode;
    if (cull == CULL_ANTICLOCKWISE)
        setProperty("DR_CULL_ANTICLOCKWISE", 1);
    else if (cull == CULL_NONE)
        setProperty("DR_CULL_NONE", 1);
    int32_t count = 0;
    for (int32_t n : datablock->usedSlots) {
        if (n == HlmsDRDatablock::kTextureSlots)
            break;
        const std::string name = "texture_" + std::to_string(n);
        // The property maps the slot number to its position among the used ones. With only slot 0
        // filled this gives texture_0 = 0 and then num_textures = 1.
        setProperty(name, count++);
        setProperty(name + "_type", 1);
        setProperty(name + "_uv", datablock->textures[size_t(n)].uvSet);
    }
    if (count)
        setProperty("num_textures", count);
    for (ShaderType stage : {VertexShader, PixelShader, GeometryShader, HullShader})
        inOutPieces[stage][HlmsPropertyNames::add("materials_per_buffer")] = std::to_string(getSlotsPerPool());
}

HlmsCache HlmsDR::preparePassHash(bool casterPass, bool dualParaboloid, SceneManager* sceneManager)
{
    // The properties of the last pass are dropped first. All those of this pass must be set before
    // addPassCacheEntry, which derives the hash from them; one set later would not select another
    // shader.
    mSetProperties.clear();
    if (passMode == 0)
        setProperty("DRPass_Transparent", 1);
    else if (passMode == 1)
        setProperty("DRPass_DR", 1);
    Viewport* viewport = sceneManager ? sceneManager->getCurrentViewport() : nullptr;
    Camera* camera = viewport ? viewport->getCamera() : nullptr;
    if (camera && camera->getProjectionType() == PT_ORTHOGRAPHIC)
        setProperty("Cam_ORTHOGRAPHIC", 1);
    if (renderManager && renderManager->useCadColour)
        setProperty("UseCadColour", 1);
    // The listener comes before the hash is taken, so properties it sets count as well.
    mListener->preparePassHash(sceneManager, casterPass, this);
    const uint32_t passHash = addPassCacheEntry(mSetProperties);
    // The type goes into the upper bits, where fillBuffersForV1 reads it back to see whether the
    // previous draw belonged to another material system.
    HlmsCache cache(passHash | (static_cast<uint32_t>(mType) << HlmsBits::TypeShift), mType);
    cache.setProperties = mSetProperties;
    (void)dualParaboloid;

    const size_t extra = mListener->getPassBufferSize(casterPass, dualParaboloid, sceneManager);
    // Each pass of a frame takes the next buffer, so data of an earlier pass is not overwritten.
    // The list grows when a frame has more passes than before and is then reused.
    if (currentPassBuffer_ >= passBuffers_.size())
        passBuffers_.push_back(
            HlmsBufferManager::mVaoManager->createConstBuffer(kPassBufferSize + extra, BT_DYNAMIC_PERSISTENT, nullptr, false));
    ConstBufferPacked* buffer = passBuffers_[currentPassBuffer_++];
    auto* dst = static_cast<uint8_t*>(buffer->map(0, buffer->getNumElements()));
    std::array<uint8_t, 384> block{};
    // A grey background and a zeroed camera block are what the shaders get when there is neither a
    // package nor a camera.
    std::array<float, 4> background{0.65f, 0.65f, 0.65f, 1.0f};
    RenderPackage* package = renderManager ? renderManager->currentPackage : nullptr;
    if (package) {
        block = package->cameraBlock;
        background = package->backgroundColour;
    } else if (camera) {
        // Drawn outside a package (tools, tests): the camera block of the viewport's camera.
        const RenderTarget* target = viewport->getTarget();
        block = makeCameraBlock(*camera, target ? target->getWidth() : 1, target ? target->getHeight() : 1,
                                getGLRenderSystem()->isActiveTargetFlipping(), {}, 0);
    }
    std::memcpy(dst, block.data(), block.size());
    // The background follows the 384 bytes of the camera block, so the fixed part fills bytes 0 to
    // 399.
    std::memcpy(dst + 384, background.data(), 16);
    buffer->unmap();
    buffer->bindBufferVS(0);
    buffer->bindBufferGS(0);
    buffer->bindBufferPS(0);
    // Forgetting the last pool and texture makes the first draw of the pass bind both again. The
    // marker is not zero because zero is the hash of an untextured datablock.
    lastBoundPool_ = nullptr;
    lastTextureHash_ = 0xFFFFFFFFu;
    // Constants changed since the last upload reach their slots before the first draw of the pass
    // reads them.
    uploadDirtyDatablocks();
    return cache;
}

uint32_t HlmsDR::fillBuffersFor(const HlmsCache* /*cache*/, const QueuedRenderable& /*queuedRenderable*/,
                                bool /*casterPass*/, uint32_t /*lastCacheHash*/, uint32_t /*lastTextureHash*/)
{
    throw Exception(Exception::ERR_NOT_IMPLEMENTED,
                    "Trying to use slow-path on a desktop implementation. Change the RenderQueue settings.",
                    "HlmsDR::fillBuffersFor");
}

namespace {

// The binding holds a pointer to the value, so two steps are needed: get returns a pointer to that
// pointer, or null when nothing of this type is bound. The value is read at draw time, so the
// bound object must live until then, and a change to it shows without binding again.
template <typename T>
const T* boundValue(const UserObjectBindings& bindings, const char* key)
{
    const Any& any = bindings.getUserAny(key);
    T* const* p = const_cast<Any&>(any).get<T*>();
    return p ? *p : nullptr;
}

}  // namespace

uint32_t HlmsDR::fillBuffersForV1(const HlmsCache* /*cache*/, const QueuedRenderable& queuedRenderable,
                                  bool /*casterPass*/, uint32_t lastCacheHash)
{
    Renderable* renderable = queuedRenderable.renderable;
    auto* datablock = static_cast<HlmsDRDatablock*>(renderable->getDatablock());
    // The previous draw came from another material system, which may have used the same binding
    // points. The pass buffer, the per-draw buffers, the pool and the texture are therefore bound
    // again.
    if ((lastCacheHash >> HlmsBits::TypeShift) != static_cast<uint32_t>(mType)) {
        if (currentPassBuffer_ > 0) {
            passBuffers_[currentPassBuffer_ - 1]->bindBufferVS(0);
            passBuffers_[currentPassBuffer_ - 1]->bindBufferGS(0);
            passBuffers_[currentPassBuffer_ - 1]->bindBufferPS(0);
        }
        if (mStartMappedConstBuffer && constBufferWordsLeft() >= 4) {
            mConstBuffers[mCurrentConstBuffer]->bindBufferVS(kPerDrawConstSlot);
            mConstBuffers[mCurrentConstBuffer]->bindBufferPS(kPerDrawConstSlot);
            mConstBuffers[mCurrentConstBuffer]->bindBufferGS(kPerDrawConstSlot);
        }
        rebindTexBuffer(false);
        lastBoundPool_ = nullptr;
        lastTextureHash_ = 0xFFFFFFFFu;
        mListener->hlmsTypeChanged(false, datablock);
    }
    // Draws that share a pool skip this binding; the slot number in the per-draw word then picks
    // the material.
    if (datablock->getAssignedPool() != lastBoundPool_) {
        datablock->getAssignedPool()->materialBuffer->bindBufferPS(1);
        datablock->getAssignedPool()->materialBuffer->bindBufferVS(1);
        datablock->getAssignedPool()->materialBuffer->bindBufferGS(1);
        lastBoundPool_ = datablock->getAssignedPool();
    }

    const UserObjectBindings& bindings = renderable->getUserObjectBindings();
    const auto* sc = boundValue<std::array<float, 4>>(bindings, "SC");
    const auto* ec = boundValue<bool>(bindings, "EC");
    const int32_t kind = datablock->drawKind;
    int32_t ssi = 0;
    float ls = 0.0f;
    if (kind == 2 || kind == 3 || kind == 14 || kind == 15) {
        // Unlike the other bindings this one holds the number itself, not a pointer to it. Without
        // it the value stays 0.
        const Any& any = bindings.getUserAny("SSI");
        if (const int32_t* v = const_cast<Any&>(any).get<int32_t>())
            ssi = *v;
    }
    if (kind >= 4 && kind <= 13) {
        const float* v = boundValue<float>(bindings, "LS");
        // Line kinds without a bound value use 1, so they take the long record; a bound value of 0
        // takes the short one.
        ls = v ? *v : 1.0f;
    }
    // A record has 16 floats, or 20 when the top byte of ssi or ls is not zero: ssi = 0x01000000
    // needs the long form, ssi = 255 alone is left out. Both lengths are multiples of four, which
    // keeps the offset below exact.
    const bool longRecord = ((static_cast<uint32_t>(ssi) >> 24) != 0) || ls != 0.0f;
    const uint32_t floats = longRecord ? 20u : 16u;
    lastRecordFloats = floats;

    // Room is checked in both buffers before anything is written. Mapping moves the start and
    // current pointers, so the offset may only be computed afterwards.
    if (!mStartMappedConstBuffer || constBufferWordsLeft() < 4)
        mapNextConstBuffer();
    if (texBufferBytesLeft() < floats * 4)
        mapNextTexBuffer(floats * 4);
    const auto offset16 = static_cast<uint32_t>((mCurrentMappedTexBuffer - mStartMappedTexBuffer) / 4);
    const bool ownColour = ec ? *ec : true;
    // One word packs the material slot in bits 0 to 8, the own-colour flag in bit 9 and the
    // record's offset, in groups of four floats, above that. Slot 5 with the flag set and a record
    // at float 32 gives 5 + 512 + (8 << 10) = 8709. An unbound "EC" counts as true.
    mCurrentMappedConstBuffer[0] =
        (datablock->getAssignedSlot() & 0x1FFu) | (ownColour ? 1u << 9 : 0u) | (offset16 << 10);

    float* out = mCurrentMappedTexBuffer;
    // Floats 0 to 3 are the bound colour, or zeros when there is none.
    for (int i = 0; i < 4; ++i)
        out[i] = sc ? (*sc)[size_t(i)] : 0.0f;
    Matrix4 world = Matrix4::IDENTITY;
    if (const MovableObject* movable = queuedRenderable.movableObject)
        if (const Node* node = movable->getParentNode())
            world = node->_getFullTransform();
    // Only the first three rows are stored, in floats 4 to 15; the last row of an affine matrix is
    // constant.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            out[4 + r * 4 + c] = static_cast<float>(world[r][c]);
    if (longRecord) {
        // The integer's bits are copied unchanged, not converted to a float, so the reader has to
        // take them back as an integer.
        std::memcpy(out + 16, &ssi, 4);
        out[17] = ls;
        out[18] = out[19] = 0.0f;
    }
    mCurrentMappedTexBuffer += floats;
    // Texture unit 1 is the one createShaderCacheEntry assigns to the sampler. Units after the
    // last used are switched off, so an untextured draw does not keep the texture of the one
    // before.
    if (datablock->getTextureHash() != lastTextureHash_ && (passMode == 0 || passMode == 1)) {
        GL3PlusRenderSystem* gl = getGLRenderSystem();
        size_t next = 1;
        if (datablock->hasTexture()) {
            const HlmsDRDatablock::TextureSlot& slot = datablock->textures[size_t(datablock->usedSlots[0])];
            gl->_setTexture(1, slot.texture.get(), slot.samplerblock);
            next = 2;
        }
        gl->_disableTextureUnitsFrom(next);
        lastTextureHash_ = datablock->getTextureHash();
    }
    // The index counts groups of four words from the start of the mapped buffer, so it is taken
    // before the pointer moves on: the first draw gets 0, the next 1.
    const auto index = static_cast<uint32_t>((mCurrentMappedConstBuffer - mStartMappedConstBuffer) / 4);
    mCurrentMappedConstBuffer += 4;
    return index;
}

void HlmsDR::frameEnded()
{
    HlmsBufferManager::frameEnded();
    // The buffers stay allocated; the next frame's first pass starts again with the first one.
    currentPassBuffer_ = 0;
}

void HlmsDR::_changeRenderSystem(RenderSystem* newRs)
{
    // The pool works out its slot count here, so the limit comes after this call and before the
    // buffer manager follows. More than 512 slots would not fit the nine bits of the per-draw
    // word.
    ConstBufferPool::_changeRenderSystem(newRs);
    // The per-draw word addresses 512 slots.
    if (mSlotsPerPool > kMaxSlotsPerPool)
        mSlotsPerPool = kMaxSlotsPerPool;
    HlmsBufferManager::_changeRenderSystem(newRs);
}

void HlmsDR::destroyAllBuffers()
{
    HlmsBufferManager::destroyAllBuffers();
    if (HlmsBufferManager::mVaoManager)
        for (ConstBufferPacked* buffer : passBuffers_)
            HlmsBufferManager::mVaoManager->destroyConstBuffer(buffer);
    passBuffers_.clear();
    // The index goes back with the list, so the next pass creates a buffer and does not index into
    // an empty list.
    currentPassBuffer_ = 0;
}

const HlmsCache* HlmsDR::createShaderCacheEntry(uint32_t renderableHash, const HlmsCache& passCache, uint32_t finalHash,
                                              const QueuedRenderable& queuedRenderable)
{
    try {
        const HlmsCache* cache =
            HlmsBufferManager::createShaderCacheEntry(renderableHash, passCache, finalHash, queuedRenderable);
        const auto* datablock = static_cast<const HlmsDRDatablock*>(queuedRenderable.renderable->getDatablock());
        if (datablock && datablock->hasTexture())
            setTextureUnit(cache, "textureMaps", 1);
        return cache;
    } catch (const Exception& e) {
        // The exception keeps its number and source and gains the property list, which shows the
        // combination that failed to build.
        throw Exception(e.getNumber(), e.getDescription() + " (variant: " + describeVariant(mSetProperties) + ")",
                        e.getSource());
    }
}

}  // namespace zel
