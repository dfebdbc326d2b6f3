/*
 * Turns the properties and text pieces of renderables and passes into linked GL programs for one
 * material system, and owns that system's datablocks. calculateHashFor reduces a renderable to an
 * index into mRenderableCache and preparePassHash reduces a pass to an index into mPassCache;
 * getMaterial joins the two into the key of mShaderCache, and on a miss createShaderCacheEntry
 * generates, compiles and links the stages. A renderable's hashes and the pass hash must therefore
 * exist before getMaterial is called. mSetProperties and mPieces are working state that these
 * steps overwrite, so calls on one object must not overlap. Property names live in a table shared
 * by the whole process, since the defines need the text behind each hash.
 */
#include "vorn/gl/Hlms.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <unordered_map>

#include "vorn/core/Archive.h"
#include "vorn/core/DataStream.h"
#include "vorn/core/Exception.h"
#include "vorn/core/Renderable.h"
#include "vorn/gl/GL3PlusRenderSystem.h"
#include "vorn/gl/HlmsDatablock.h"
#include "vorn/gl/HlmsManager.h"

namespace VORN {

// ---- Property names -------------------------------------------------------------------------------

namespace {

// A function-local static is built on first use, so names can be registered from static
// initialisers in other source files, whatever order those run in.
std::mutex& namesMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hold namesMutex while touching the returned table; the reference itself carries no lock.
std::unordered_map<uint32_t, std::string>& namesTable()
{
    static std::unordered_map<uint32_t, std::string> table;
    return table;
}

// Tells whether a name can follow #define: "hlms_shadowcaster" passes, while "2d", "a.b" and the
// empty string do not.
bool isIdentifier(std::string_view name)
{
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

}  // namespace

IdString HlmsPropertyNames::add(std::string_view name)
{
    IdString id(name);
    std::lock_guard<std::mutex> lock(namesMutex());
    // emplace leaves an existing entry alone, so adding a name twice is harmless, and if two names
    // share a hash the first one added is kept.
    namesTable().emplace(id.mHash, std::string(name));
    return id;
}

// Returns a copy made under the lock. An unknown hash gives an empty string, which isIdentifier
// rejects, so generateStageSource leaves that property out.
std::string HlmsPropertyNames::lookup(IdString key)
{
    std::lock_guard<std::mutex> lock(namesMutex());
    auto it = namesTable().find(key.mHash);
    return it == namesTable().end() ? std::string() : it->second;
}

// ---- Hlms -----------------------------------------------------------------------------------------

HlmsListener Hlms::sDefaultListener;

Hlms::Hlms(HlmsTypes type, const std::string& typeName, Archive* dataFolder, ArchiveVec* libraryFolders)
    : mType(type), mTypeName(typeName), mTypeNameStr(typeName), mDataFolder(dataFolder), mListener(&sDefaultListener)
{
    // Copies the list but not the archives: they are not deleted here and must outlive this
    // object.
    if (libraryFolders)
        mLibrary = *libraryFolders;
}

Hlms::~Hlms()
{
    destroyAllDatablocks();
    // Deletes GL programs, so the context they belong to must still be current when an object with
    // cached shaders is destroyed.
    clearShaderCache();
}

void Hlms::setDebugOutputPath(bool enableDebugOutput, bool /*outputProperties*/, const std::string& path)
{
    mDebugOutput = enableDebugOutput;
    mOutputPath = path;
}

const char* Hlms::getStageFileName(ShaderType stage)
{
    // Indexed by ShaderType, in the same order as the requests and glStages tables below; a new
    // stage has to be added to all three. The extension is appended by the callers.
    static const char* const names[NumShaderTypes] = {"VertexShader_vs", "PixelShader_ps", "GeometryShader_gs",
                                                      "HullShader_hs", "DomainShader_ds"};
    return names[stage];
}

GL3PlusRenderSystem* Hlms::getGLRenderSystem() const
{
    // Null when no render system is set or it is of another kind; generateStageSource then falls
    // back to the 3.3 header.
    return dynamic_cast<GL3PlusRenderSystem*>(mRenderSystem);
}

// ---- Properties -----------------------------------------------------------------------------------

void Hlms::setProperty(HlmsPropertyVec& properties, IdString key, int32_t value)
{
    // Keeps the vector sorted by key with one entry per key: with keys 2, 5 and 9, setting 7
    // inserts before 9 and setting 5 overwrites. The caches compare lists element by element, so
    // this order makes two lists equal no matter in which order their properties were set.
    auto it = std::lower_bound(properties.begin(), properties.end(), key,
                               [](const HlmsProperty& p, IdString k) { return p.keyName < k; });
    if (it != properties.end() && it->keyName == key)
        it->value = value;
    else
        properties.insert(it, HlmsProperty{key, value});
}

int32_t Hlms::getProperty(const HlmsPropertyVec& properties, IdString key, int32_t defaultValue)
{
    auto it = std::lower_bound(properties.begin(), properties.end(), key,
                               [](const HlmsProperty& p, IdString k) { return p.keyName < k; });
    // The default stands for a missing key; a property stored as 0 gives 0, whatever the default.
    return it != properties.end() && it->keyName == key ? it->value : defaultValue;
}

void Hlms::setProperty(IdString key, int32_t value)
{
    setProperty(mSetProperties, key, value);
}

int32_t Hlms::getProperty(IdString key, int32_t defaultValue) const
{
    return getProperty(mSetProperties, key, defaultValue);
}

// Removing a property is not the same as setting it to 0: the entry leaves the list, so the caches
// see a different list and no define is written. A missing key is ignored.
void Hlms::unsetProperty(IdString key)
{
    auto it = std::lower_bound(mSetProperties.begin(), mSetProperties.end(), key,
                               [](const HlmsProperty& p, IdString k) { return p.keyName < k; });
    if (it != mSetProperties.end() && it->keyName == key)
        mSetProperties.erase(it);
}

// ---- Datablocks -----------------------------------------------------------------------------------

HlmsDatablock* Hlms::createDatablock(IdString name, const std::string& refName, const HlmsMacroblock& macroblock,
                                     const HlmsBlendblock& blendblock, const HlmsParamVec& paramVec,
                                     bool visibleToManager)
{
    // A name must be unique within this material system, and across the manager too if the
    // datablock is visible there. Checking before creation means a refused name leaves nothing to
    // undo.
    if (mDatablocks.count(name) || (visibleToManager && mHlmsManager && mHlmsManager->getDatablockNoDefault(name)))
        VORN_EXCEPT(Exception::ERR_DUPLICATE_ITEM, "A datablock named '" + refName + "' already exists",
                    "Hlms::createDatablock");
    HlmsDatablock* datablock = createDatablockImpl(name, &macroblock, &blendblock, paramVec);
    datablock->_setRefName(refName);
    // From here the map owns the datablock; destroyDatablock and destroyAllDatablocks delete it.
    mDatablocks[name] = datablock;
    if (visibleToManager && mHlmsManager)
        mHlmsManager->_addDatablock(name, datablock);
    return datablock;
}

HlmsDatablock* Hlms::getDatablock(IdString name) const
{
    auto it = mDatablocks.find(name);
    return it == mDatablocks.end() ? nullptr : it->second;
}

void Hlms::destroyDatablock(IdString name)
{
    auto it = mDatablocks.find(name);
    if (it == mDatablocks.end())
        VORN_EXCEPT(Exception::ERR_ITEM_NOT_FOUND, "No datablock named " + name.getFriendlyText(),
                    "Hlms::destroyDatablock");
    // Compares pointers, not just names: a datablock hidden from the manager may share its name
    // with a visible one of another material system, whose registration must stay. Both this entry
    // and the default pointer are dropped before the delete, so neither is left dangling.
    if (mHlmsManager && mHlmsManager->getDatablockNoDefault(name) == it->second)
        mHlmsManager->_removeDatablock(name);
    if (mDefaultDatablock == it->second)
        mDefaultDatablock = nullptr;
    delete it->second;
    mDatablocks.erase(it);
}

void Hlms::destroyAllDatablocks()
{
    for (auto& [name, datablock] : mDatablocks) {
        if (mHlmsManager && mHlmsManager->getDatablockNoDefault(name) == datablock)
            mHlmsManager->_removeDatablock(name);
        // The map still holds the deleted pointers until clear() below; erasing inside the loop
        // would invalidate its iterator.
        delete datablock;
    }
    mDatablocks.clear();
    mDefaultDatablock = nullptr;
}

// Null means that the system has no default datablock, which _changeRenderSystem accepts.
HlmsDatablock* Hlms::createDefaultDatablock()
{
    return nullptr;
}

void Hlms::_changeRenderSystem(RenderSystem* newRs)
{
    // Programs belong to the old render system's context, so they go before the pointer changes.
    // The property caches stay, which keeps hashes already stored in renderables usable; their
    // programs are rebuilt on demand.
    clearShaderCache();
    mRenderSystem = newRs;
    // Made once: later changes of render system keep the existing default, unless it was destroyed
    // in between.
    if (newRs && !mDefaultDatablock && mHlmsManager) {
        mDefaultDatablock = createDefaultDatablock();
        if (mDefaultDatablock)
            mDatablocks[mDefaultDatablock->getName()] = mDefaultDatablock;
    }
}

// ---- Shader choice --------------------------------------------------------------------------------

uint32_t Hlms::addRenderableCache(const HlmsPropertyVec& properties,
                                  const std::array<PiecesMap, NumShaderTypes>& pieces)
{
    // Finds an equal entry by linear search, so renderables with the same properties and pieces
    // share an index and hence their programs. New entries go at the end, which keeps the indices
    // already packed into hashes valid.
    for (size_t i = 0; i < mRenderableCache.size(); ++i) {
        const RenderableCacheEntry& entry = mRenderableCache[i];
        const bool sameProperties =
            entry.properties.size() == properties.size() &&
            std::equal(entry.properties.begin(), entry.properties.end(), properties.begin(),
                       [](const HlmsProperty& a, const HlmsProperty& b) {
                           return a.keyName == b.keyName && a.value == b.value;
                       });
        if (sameProperties && entry.pieces == pieces)
            return static_cast<uint32_t>(i);
    }
    // The shifted mask is the largest value the index field can hold; beyond it an index would
    // spill into other bits of the hash. For a field of 3 bits the bound would be 7, so 7 entries
    // fit, with indices 0 to 6.
    if (mRenderableCache.size() >= (HlmsBits::RenderableMask >> HlmsBits::RenderableShift))
        VORN_EXCEPT(Exception::ERR_INVALID_STATE, "Too many shader variants in material system " + mTypeNameStr,
                    "Hlms::addRenderableCache");
    mRenderableCache.push_back({properties, pieces});
    return static_cast<uint32_t>(mRenderableCache.size() - 1);
}

void Hlms::calculateHashFor(Renderable* renderable, uint32_t& outHash, uint32_t& outCasterHash)
{
    mSetProperties.clear();
    for (PiecesMap& pieces : mPieces)
        pieces.clear();
    calculateHashForPreCreate(renderable, mPieces.data());
    const uint32_t index = addRenderableCache(mSetProperties, mPieces);
    outHash = (static_cast<uint32_t>(mType) << HlmsBits::TypeShift) | (index << HlmsBits::RenderableShift);

    // Starts from the properties and pieces left by calculateHashForPreCreate, without clearing,
    // so the caster variant is an amendment of the normal one. The two calls cannot be swapped.
    calculateHashForPreCaster(renderable, mPieces.data());
    const uint32_t casterIndex = addRenderableCache(mSetProperties, mPieces);
    outCasterHash = (static_cast<uint32_t>(mType) << HlmsBits::TypeShift) | (casterIndex << HlmsBits::RenderableShift);
}

// Equal property lists get the same index, so a pass prepared again with the same settings finds
// the programs it used before.
uint32_t Hlms::addPassCacheEntry(const HlmsPropertyVec& properties)
{
    for (size_t i = 0; i < mPassCache.size(); ++i) {
        const HlmsPropertyVec& entry = mPassCache[i];
        if (entry.size() == properties.size() &&
            std::equal(entry.begin(), entry.end(), properties.begin(), [](const HlmsProperty& a, const HlmsProperty& b) {
                return a.keyName == b.keyName && a.value == b.value;
            }))
            return static_cast<uint32_t>(i);
    }
    // No shift here, unlike the renderable index: the pass index sits in the lowest bits of the
    // hash.
    if (mPassCache.size() >= HlmsBits::PassMask)
        VORN_EXCEPT(Exception::ERR_INVALID_STATE, "Too many pass variants in material system " + mTypeNameStr,
                    "Hlms::addPassCacheEntry");
    mPassCache.push_back(properties);
    return static_cast<uint32_t>(mPassCache.size() - 1);
}

HlmsCache Hlms::preparePassHash(bool casterPass, bool dualParaboloid, SceneManager* sceneManager)
{
    mSetProperties.clear();
    if (casterPass)
        setProperty("hlms_shadowcaster", 1);
    if (dualParaboloid)
        setProperty("hlms_dual_paraboloid_mapping", 1);
    // Runs before the list is looked up, so properties the listener sets on this object become
    // part of the pass's key.
    mListener->preparePassHash(sceneManager, casterPass, this);
    const uint32_t index = addPassCacheEntry(mSetProperties);
    HlmsCache cache(index | (static_cast<uint32_t>(mType) << HlmsBits::TypeShift), mType);
    // The pass needs its own copy, because mSetProperties is overwritten as soon as a shader is
    // created or another hash is calculated.
    cache.setProperties = mSetProperties;
    return cache;
}

const HlmsCache* Hlms::getMaterial(const HlmsCache* lastReturnedValue, const HlmsCache& passCache,
                                   const QueuedRenderable& queuedRenderable, bool casterPass)
{
    const Renderable* renderable = queuedRenderable.renderable;
    const uint32_t renderableHash = casterPass ? renderable->getHlmsCasterHash() : renderable->getHlmsHash();
    // Takes the pass bits from the pass and all others from the renderable. If the mask were 0xFF,
    // renderable hash 0x12300 and pass hash 0x05 would give 0x12305.
    const uint32_t finalHash = (renderableHash & ~HlmsBits::PassMask) | (passCache.hash & HlmsBits::PassMask);
    // Spares the map lookup when consecutive renderables use the same program. The pointer passed
    // in must not come from before a clearShaderCache, which destroys the entries.
    if (lastReturnedValue && lastReturnedValue->hash == finalHash)
        return lastReturnedValue;
    auto it = mShaderCache.find(finalHash);
    if (it != mShaderCache.end())
        return it->second.get();
    return createShaderCacheEntry(renderableHash, passCache, finalHash, queuedRenderable);
}

void Hlms::clearShaderCache()
{
    for (auto& [hash, cache] : mShaderCache) {
        if (cache->program)
            glDeleteProgram(cache->program);
    }
    mShaderCache.clear();
}

// Builds the full GLSL text of one stage from mSetProperties and mPieces. An empty result means
// that the stage is not used, and createShaderCacheEntry skips it.
std::string Hlms::generateStageSource(ShaderType stage)
{
    static const char* const requests[NumShaderTypes] = {nullptr, nullptr, "RequestGeometryShader",
                                                         "RequestHullShader", "RequestDomainShader"};
    // Vertex and pixel stages have no request property and depend just on their file existing; the
    // other three also need their property set to a nonzero value.
    if (requests[stage] && getProperty(requests[stage]) == 0)
        return {};
    const std::string fileName = std::string(getStageFileName(stage)) + kShaderExtension;
    if (!mDataFolder || !mDataFolder->exists(fileName))
        return {};
    const std::string body = mDataFolder->open(fileName)->getAsString();

    GL3PlusRenderSystem* rs = getGLRenderSystem();
    const bool modern = rs && rs->getCapabilities().atLeast(4, 3);
    // #version must come before everything but comments and white space, so the defines follow it.
    // On 3.3 the extension supplies binding layout qualifiers, and "require" makes compilation
    // fail where the driver lacks it.
    std::string source = modern ? "#version 430 core\n"
                                : "#version 330 core\n#extension GL_ARB_shading_language_420pack : require\n";
    // A property set to 0 is still defined, so shader text has to test it with #if rather than
    // #ifdef.
    for (const HlmsProperty& property : mSetProperties) {
        const std::string name = HlmsPropertyNames::lookup(property.keyName);
        if (!isIdentifier(name))
            continue;  // unnamed hashes cannot be written as a define
        // The longest int32_t, -2147483648, takes 11 characters, so 16 are enough. to_chars writes
        // no terminator, hence the string built from value to end.
        char value[16];
        auto [end, ec] = std::to_chars(value, value + sizeof(value), property.value);
        source += "#define " + name + " " + std::string(value, end) + "\n";
    }
    for (const auto& [key, text] : mPieces[stage]) {
        const std::string name = HlmsPropertyNames::lookup(key);
        if (isIdentifier(name))
            source += "#define " + name + " " + text + "\n";
    }
    // Library files (common declarations) come before the stage's own text.
    for (Archive* library : mLibrary) {
        // Added after the defines and in list order, so common code can depend on properties and
        // on libraries earlier in the list.
        const std::string libFile = std::string("Common") + kShaderExtension;
        if (library && library->exists(libFile))
            source += library->open(libFile)->getAsString() + "\n";
    }
    // Restarts line numbering, so the lines in a compile error match the stage's own file instead
    // of the generated text.
    source += "#line 1\n";
    source += body;
    return source;
}

namespace {

GLuint compileStage(GLenum type, const std::string& source, const std::string& what)
{
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The length is 0 when the driver has no log; at least one character keeps the buffer
        // non-empty.
        std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        // The caller learns of the shader from the return value, so on failure it has to be
        // deleted here.
        glDeleteShader(shader);
        VORN_EXCEPT(Exception::ERR_RENDERINGAPI_ERROR, what + " does not compile: " + log, "Hlms::createShaderCacheEntry");
    }
    return shader;
}

}  // namespace

const HlmsCache* Hlms::createShaderCacheEntry(uint32_t renderableHash, const HlmsCache& passCache, uint32_t finalHash,
                                              const QueuedRenderable& queuedRenderable)
{
    const uint32_t renderableIndex = (renderableHash & HlmsBits::RenderableMask) >> HlmsBits::RenderableShift;
    // at() throws if the index is out of range, as with a hash that calculateHashFor of this
    // object did not produce.
    const RenderableCacheEntry& entry = mRenderableCache.at(renderableIndex);
    mSetProperties = entry.properties;
    // Pass properties are merged last and win: a key that is 1 in the renderable and 0 in the pass
    // ends up 0.
    for (const HlmsProperty& property : passCache.setProperties)
        setProperty(property.keyName, property.value);
    mPieces = entry.pieces;
    // Sees the merged properties and can still change them before any source is generated.
    // finalHash is already fixed, so such changes must follow from the merged values alone, or
    // different programs would compete for one key.
    notifyPropertiesMergedPreGenerationStep();

    static const GLenum glStages[NumShaderTypes] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER, GL_GEOMETRY_SHADER,
                                                    GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER};
    auto cache = std::make_unique<HlmsCache>(finalHash, mType);
    cache->setProperties = mSetProperties;
    GLuint program = glCreateProgram();
    std::vector<GLuint> shaders;
    try {
        for (int stage = 0; stage < NumShaderTypes; ++stage) {
            const std::string source = generateStageSource(static_cast<ShaderType>(stage));
            if (source.empty())
                continue;
            GLuint shader = compileStage(glStages[stage], source,
                                         mTypeNameStr + " " + getStageFileName(static_cast<ShaderType>(stage)));
            glAttachShader(program, shader);
            shaders.push_back(shader);
            cache->hasStage[stage] = true;
        }
        // The vertex stage is the one that must exist; a program without a pixel shader is
        // accepted, which suits passes that write depth alone.
        if (!cache->hasStage[VertexShader])
            VORN_EXCEPT(Exception::ERR_FILE_NOT_FOUND,
                        "Material system " + mTypeNameStr + " has no " + getStageFileName(VertexShader) + kShaderExtension,
                        "Hlms::createShaderCacheEntry");
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            GLint length = 0;
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
            std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
            glGetProgramInfoLog(program, length, nullptr, log.data());
            VORN_EXCEPT(Exception::ERR_RENDERINGAPI_ERROR, mTypeNameStr + " shaders do not link: " + log,
                        "Hlms::createShaderCacheEntry");
        }
    } catch (...) {
        // Shaders still attached are just marked by glDeleteShader; deleting the program next
        // releases them.
        for (GLuint shader : shaders)
            glDeleteShader(shader);
        glDeleteProgram(program);
        throw;
    }
    // A linked program no longer needs its shader objects, and detaching them first lets the
    // delete free them at once.
    for (GLuint shader : shaders) {
        glDetachShader(program, shader);
        glDeleteShader(shader);
    }
    cache->program = program;
    // The raw pointer is taken before the move. It stays valid while the map grows, since the map
    // holds a unique_ptr, and until clearShaderCache runs. The listener is called after the entry
    // is stored, so it sees a finished program.
    const HlmsCache* result = cache.get();
    mShaderCache[finalHash] = std::move(cache);
    mListener->shaderCacheEntryCreated(result, queuedRenderable);
    return result;
}

void Hlms::setTextureUnit(const HlmsCache* cache, const char* uniformName, int unit)
{
    if (!cache || !cache->program)
        return;
    const GLint location = glGetUniformLocation(cache->program, uniformName);
    // The location is -1 when the program has no such uniform or the linker dropped it as unused;
    // that is no error here, so callers can set units for textures that a variant does not sample.
    if (location < 0)
        return;
    // glUniform1i writes to the program in use, so the previous one is put back afterwards and the
    // caller's state is unchanged. The unit is stored in the program and lasts until it is set
    // again.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    glUseProgram(cache->program);
    glUniform1i(location, unit);
    glUseProgram(static_cast<GLuint>(current));
}

}  // namespace VORN
