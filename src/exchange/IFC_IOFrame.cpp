#include "exchange/IFC_IO.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <clocale>
#include <ctime>
#include <ifcpp/IFC4/include/IfcApplication.h>
#include <ifcpp/IFC4/include/IfcAxis2Placement3D.h>
#include <ifcpp/IFC4/include/IfcBoolean.h>
#include <ifcpp/IFC4/include/IfcBuilding.h>
#include <ifcpp/IFC4/include/IfcCartesianPoint.h>
#include <ifcpp/IFC4/include/IfcChangeActionEnum.h>
#include <ifcpp/IFC4/include/IfcDimensionCount.h>
#include <ifcpp/IFC4/include/IfcDirection.h>
#include <ifcpp/IFC4/include/IfcFace.h>
#include <ifcpp/IFC4/include/IfcFaceBound.h>
#include <ifcpp/IFC4/include/IfcFaceOuterBound.h>
#include <ifcpp/IFC4/include/IfcGeometricRepresentationContext.h>
#include <ifcpp/IFC4/include/IfcGloballyUniqueId.h>
#include <ifcpp/IFC4/include/IfcIdentifier.h>
#include <ifcpp/IFC4/include/IfcLabel.h>
#include <ifcpp/IFC4/include/IfcLengthMeasure.h>
#include <ifcpp/IFC4/include/IfcLocalPlacement.h>
#include <ifcpp/IFC4/include/IfcOrganization.h>
#include <ifcpp/IFC4/include/IfcOwnerHistory.h>
#include <ifcpp/IFC4/include/IfcPerson.h>
#include <ifcpp/IFC4/include/IfcPersonAndOrganization.h>
#include <ifcpp/IFC4/include/IfcPolyLoop.h>
#include <ifcpp/IFC4/include/IfcProject.h>
#include <ifcpp/IFC4/include/IfcReal.h>
#include <ifcpp/IFC4/include/IfcRepresentation.h>
#include <ifcpp/IFC4/include/IfcRepresentationContext.h>
#include <ifcpp/IFC4/include/IfcRoot.h>
#include <ifcpp/IFC4/include/IfcSIUnit.h>
#include <ifcpp/IFC4/include/IfcSIUnitName.h>
#include <ifcpp/IFC4/include/IfcText.h>
#include <ifcpp/IFC4/include/IfcTimeStamp.h>
#include <ifcpp/IFC4/include/IfcUnitAssignment.h>
#include <ifcpp/IFC4/include/IfcUnitEnum.h>
#include <ifcpp/model/BuildingGuid.h>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <typeinfo>
#include <unistd.h>

#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "foundation/Utf8Text.h"
#include "os/FileReplacer.h"
#include "runtime/WorkerSlots.h"

namespace zel {

std::wstring IFC_IO::toIfcText(const std::u16string& text)
{
    // IFC++ writes each wide character as one \X2\ group of four digits, so a character beyond
    // U+FFFF is kept as its UTF-16 pair: the file then holds the pair, which readers join.
    std::wstring out;
    out.reserve(text.size());
    for (char16_t c : text)
        out.push_back(wchar_t(c));
    return out;
}

std::wstring IFC_IO::toIfcText(const std::string& utf8) { return toIfcText(fromUtf8(utf8)); }

std::string IFC_IO::stepString(const std::u16string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    bool inGroup = false;
    for (char16_t c : text) {
        if (c > 127) {
            if (!inGroup)
                out += "\\X2\\";
            inGroup = true;
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(c >> shift) & 0xF];
            continue;
        }
        if (inGroup)
            out += "\\X0\\";
        inGroup = false;
        if (c == '\'')
            out += "\\X\\27";
        else if (c == '\r')
            out += "\\X\\0D";
        else if (c == '\n')
            out += "\\X\\0A";
        else if (c == '\\')
            out += "\\\\";
        else
            out += char(c);
    }
    if (inGroup)
        out += "\\X0\\";
    return out;
}

void IFC_IO::createProjectFrame()
{
    entities.clear();
    jobs.clear();

    // The owner is the user and organisation the settings name (else the signed-in account and
    // its selected company); without either the program itself.
    ownerAuthor = ifcAuthorName();
    ownerOrganisation = ifcOrganisationName();
    const std::wstring author = toIfcText(ownerAuthor);
    const std::wstring company = toIfcText(ownerOrganisation);
    auto person = std::make_shared<IfcPerson>();
    person->m_Identification = std::make_shared<IfcIdentifier>(author);
    person->m_FamilyName = std::make_shared<IfcLabel>(author);
    addEntity(person);

    auto organisation = std::make_shared<IfcOrganization>();
    organisation->m_Identification = std::make_shared<IfcIdentifier>(company);
    organisation->m_Name = std::make_shared<IfcLabel>(company);
    addEntity(organisation);

    auto user = std::make_shared<IfcPersonAndOrganization>();
    user->m_ThePerson = person;
    user->m_TheOrganization = organisation;
    addEntity(user);

    ownerHistory = std::make_shared<IfcOwnerHistory>();
    ownerHistory->m_OwningUser = user;
    ownerHistory->m_ChangeAction = std::make_shared<IfcChangeActionEnum>(IfcChangeActionEnum::ENUM_ADDED);
    ownerHistory->m_CreationDate = std::make_shared<IfcTimeStamp>(int(std::time(nullptr)));
    addEntity(ownerHistory);

    auto unit = std::make_shared<IfcSIUnit>();
    unit->m_UnitType = std::make_shared<IfcUnitEnum>(IfcUnitEnum::ENUM_LENGTHUNIT);
    unit->m_Name = std::make_shared<IfcSIUnitName>(IfcSIUnitName::ENUM_METRE);
    addEntity(unit);

    auto units = std::make_shared<IfcUnitAssignment>();
    units->m_Units.push_back(unit);
    addEntity(units);

    auto world = createLocalPlacement(VORN::Vector3(0, 0, 0), VORN::Vector3(1, 0, 0), VORN::Vector3(0, -1, 0), nullptr);

    auto project = std::make_shared<IfcProject>();
    project->m_UnitsInContext = units;
    project->m_Name = std::make_shared<IfcLabel>(L"KVTA");
    addEntity(project);

    building = std::make_shared<IfcBuilding>();
    addEntity(building);
    createAggregation(project, building);

    buildingPlacement = createLocalPlacement(VORN::Vector3(0, 0, 0), VORN::Vector3(1, 0, 0), VORN::Vector3(0, 0, 1), world);
    building->m_ObjectPlacement = buildingPlacement;

    context = std::make_shared<IfcGeometricRepresentationContext>();
    context->m_ContextType = std::make_shared<IfcLabel>(L"Model");
    context->m_CoordinateSpaceDimension = std::make_shared<IfcDimensionCount>(3);
    context->m_Precision = std::make_shared<IfcReal>(0.001);
    addEntity(context);
    project->m_RepresentationContexts.push_back(context);

    // After entity 20, so that the frame keeps its ids.
    auto application = std::make_shared<IfcApplication>();
    application->m_ApplicationDeveloper = organisation;
    application->m_Version = std::make_shared<IfcLabel>(L"1.0");
    application->m_ApplicationFullName = std::make_shared<IfcLabel>(L"KVTA");
    application->m_ApplicationIdentifier = std::make_shared<IfcIdentifier>(L"KVTA");
    addEntity(application);
    ownerHistory->m_OwningApplication = application;

    // The further units of the file's quantities (bar cross sections are areas), after the
    // frame so that its ids stay.
    const std::pair<IfcUnitEnum::IfcUnitEnumEnum, IfcSIUnitName::IfcSIUnitNameEnum> further[] = {
        {IfcUnitEnum::ENUM_AREAUNIT, IfcSIUnitName::ENUM_SQUARE_METRE},
        {IfcUnitEnum::ENUM_VOLUMEUNIT, IfcSIUnitName::ENUM_CUBIC_METRE},
        {IfcUnitEnum::ENUM_PLANEANGLEUNIT, IfcSIUnitName::ENUM_RADIAN}};
    for (const auto& [type, name] : further) {
        auto more = std::make_shared<IfcSIUnit>();
        more->m_UnitType = std::make_shared<IfcUnitEnum>(type);
        more->m_Name = std::make_shared<IfcSIUnitName>(name);
        addEntity(more);
        units->m_Units.push_back(more);
    }

    // The context's coordinate system is the file's own, unturned: the turn from the model's
    // Y up to the file's Z up is the root placement's alone, so that a reader applying both
    // does not turn the model twice. After the units, so that the ids
    // before it stay.
    auto origin = std::make_shared<IfcCartesianPoint>();
    for (int k = 0; k < 3; ++k)
        origin->m_Coordinates.push_back(std::make_shared<IfcLengthMeasure>(0.0));
    addEntity(origin);
    auto system = std::make_shared<IfcAxis2Placement3D>();
    system->m_Location = origin;
    addEntity(system);
    context->m_WorldCoordinateSystem = system;
}

std::string IFC_IO::ifcAuthorName()
{
    std::string name = getGlobalSettingValue("IfcAuthor");
    if (name.empty())
        name = currentUserName();
    return name.empty() ? "KVTA" : name;
}

std::string IFC_IO::ifcOrganisationName()
{
    std::string name = getGlobalSettingValue("IfcOrganization");
    if (name.empty()) {
        const CompanyList companies = companyList();
        if (companies.selectedIndex >= 0 && size_t(companies.selectedIndex) < companies.entries.size())
            name = companies.entries[size_t(companies.selectedIndex)].name;
    }
    return name.empty() ? "KVTA" : name;
}

namespace {

// How the writer treats an entity's class: the kinds a body is made of (a million and more of
// them in a floor with bars) get their lines formatted here, straight into the piece; every
// other class writes its own line through IFC++, a root or a representation after its owner
// history or context is set.
enum class StepKind : uint8_t { Point, Direction, Face, FaceBound, FaceOuterBound, PolyLoop, Root, Representation, Other };

StepKind classifyStepKind(const BuildingEntity& entity)
{
    const std::type_info& type = typeid(entity);
    if (type == typeid(IfcCartesianPoint))
        return StepKind::Point;
    if (type == typeid(IfcDirection))
        return StepKind::Direction;
    if (type == typeid(IfcFace))
        return StepKind::Face;
    if (type == typeid(IfcFaceBound))
        return StepKind::FaceBound;
    if (type == typeid(IfcFaceOuterBound))
        return StepKind::FaceOuterBound;
    if (type == typeid(IfcPolyLoop))
        return StepKind::PolyLoop;
    if (dynamic_cast<const IfcRoot*>(&entity))
        return StepKind::Root;
    if (dynamic_cast<const IfcRepresentation*>(&entity))
        return StepKind::Representation;
    return StepKind::Other;
}

// The kind of each class met, found once per class (a file holds a few dozen).
class StepKinds {
public:
    StepKind of(const BuildingEntity& entity)
    {
        const std::type_info* type = &typeid(entity);
        if (type == lastType)
            return lastKind;
        StepKind kind = StepKind::Other;
        const auto known = std::find_if(kinds.begin(), kinds.end(), [type](const auto& k) { return k.first == type; });
        if (known != kinds.end()) {
            kind = known->second;
        } else {
            kind = classifyStepKind(entity);
            kinds.emplace_back(type, kind);
        }
        lastType = type;
        lastKind = kind;
        return kind;
    }

private:
    std::vector<std::pair<const std::type_info*, StepKind>> kinds;
    const std::type_info* lastType = nullptr;
    StepKind lastKind = StepKind::Other;
};

// The lines of the body kinds as IFC++ writes them ("#7= IFCPOLYLOOP((#1,#2,#3));", reals as
// an ostream of precision 9 gives them, that is printf's %.9g), appended to a text piece. Each
// returns false for a value IFC++ would write in a way not repeated here (a missing attribute
// or list element): the caller then has IFC++ write that line.
class StepBodyLines {
public:
    explicit StepBodyLines(std::string& out) : out(out) {}

    bool write(StepKind kind, const BuildingEntity& entity)
    {
        switch (kind) {
        case StepKind::Point:
            return reals(entity.m_entity_id, "= IFCCARTESIANPOINT(",
                         static_cast<const IfcCartesianPoint&>(entity).m_Coordinates);
        case StepKind::Direction:
            return reals(entity.m_entity_id, "= IFCDIRECTION(", static_cast<const IfcDirection&>(entity).m_DirectionRatios);
        case StepKind::Face:
            head(entity.m_entity_id, "= IFCFACE(");
            references(static_cast<const IfcFace&>(entity).m_Bounds);
            out += ");";
            return true;
        case StepKind::FaceBound:
            return bound(entity.m_entity_id, "= IFCFACEBOUND(", static_cast<const IfcFaceBound&>(entity));
        case StepKind::FaceOuterBound:
            return bound(entity.m_entity_id, "= IFCFACEOUTERBOUND(", static_cast<const IfcFaceBound&>(entity));
        case StepKind::PolyLoop:
            head(entity.m_entity_id, "= IFCPOLYLOOP(");
            references(static_cast<const IfcPolyLoop&>(entity).m_Polygon);
            out += ");";
            return true;
        default:
            return false;
        }
    }

private:
    void integer(int value)
    {
        char text[16];
        out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
    }
    void real(double value)
    {
        char text[40];
        out.append(text, std::to_chars(text, text + sizeof text, value, std::chars_format::general, 9).ptr);
    }
    void head(int id, const char* type)
    {
        out += '#';
        integer(id);
        out += type;
    }
    // A list of references: "(#1,$,#3)", "$" when empty.
    template <typename T>
    void references(const std::vector<std::shared_ptr<T>>& list)
    {
        if (list.empty()) {
            out += '$';
            return;
        }
        out += '(';
        for (size_t k = 0; k < list.size(); ++k) {
            if (k)
                out += ',';
            if (list[k]) {
                out += '#';
                integer(list[k]->m_entity_id);
            } else {
                out += '$';
            }
        }
        out += ')';
    }
    template <typename T>
    bool reals(int id, const char* type, const std::vector<std::shared_ptr<T>>& list)
    {
        if (list.empty() || std::find(list.begin(), list.end(), nullptr) != list.end())
            return false;
        head(id, type);
        out += '(';
        for (size_t k = 0; k < list.size(); ++k) {
            if (k)
                out += ',';
            real(list[k]->m_value);
        }
        out += "));";
        return true;
    }
    bool bound(int id, const char* type, const IfcFaceBound& face)
    {
        if (!face.m_Bound || !face.m_Orientation)
            return false;
        head(id, type);
        out += '#';
        integer(face.m_Bound->m_entity_id);
        out += face.m_Orientation->m_value ? ",.T.);" : ",.F.);";
        return true;
    }

    std::string& out;
};

}  // namespace

bool IFC_IO::writeStep(const std::u16string& path, const std::function<bool(const char*, size_t)>& sink) const
{
    char time[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%S", &local);

    std::string header;
    header += "ISO-10303-21;\r\nHEADER;\r\n";
    header += "FILE_DESCRIPTION(('ViewDefinition [CoordinationView]'),'2;1');\r\n";
    // The file's own name, not the folders it was written in: those are the writer's machine's.
    const std::u16string::size_type slash = path.find_last_of(u"/\\");
    const std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    header += "FILE_NAME('" + stepString(name) + "','" + time + "',('" + stepString(fromUtf8(ownerAuthor)) + "'),('" +
              stepString(fromUtf8(ownerOrganisation)) + "'),'','KVTA.IFC','');\r\n";
    header += "FILE_SCHEMA(('IFC4'));\r\nENDSEC;\r\nDATA;\r\n";
    if (!sink(header.data(), header.size()))
        return false;

    // Every entity in file order, its id its place from 1.
    std::vector<BuildingEntity*> order;
    {
        size_t count = entities.size();
        for (const auto& job : jobs) {
            for (const IfcEntityList& list : job->memberEntities)
                count += list.size();
            count += job->closing.size();
        }
        order.reserve(count);
        forEachEntity([&order](const std::shared_ptr<BuildingEntity>& entity) { order.push_back(entity.get()); });
    }
    // The lines go out in pieces of a few hundred kilobytes (runs of entities), so the text is
    // never held whole; with more than one worker the runs are formatted on threads of their
    // own, a bounded number ahead of the one being written, and written in file order. A line
    // names the ids of others anywhere in the file: every id is given before any line is made.
    // The roots get their global id and the owner history, the representations the context,
    // as their lines are made.
    constexpr size_t kRun = 8192;
    const size_t runs = (order.size() + kRun - 1) / kRun;
    const auto numberRun = [&order](size_t run) {
        const size_t end = std::min(order.size(), (run + 1) * kRun);
        for (size_t k = run * kRun; k < end; ++k)
            order[k]->m_entity_id = int(k + 1);
    };
    const auto formatRun = [this, &order](size_t run, std::string& out, StepKinds& kinds, std::stringstream& line) {
        StepBodyLines bodyLines(out);
        const size_t end = std::min(order.size(), (run + 1) * kRun);
        for (size_t k = run * kRun; k < end; ++k) {
            BuildingEntity& entity = *order[k];
            const StepKind kind = kinds.of(entity);
            if (kind == StepKind::Root) {
                auto& root = dynamic_cast<IfcRoot&>(entity);
                if (!root.m_GlobalId)
                    root.m_GlobalId = std::make_shared<IfcGloballyUniqueId>(createBase64Uuid<wchar_t>().data());
                root.m_OwnerHistory = ownerHistory;
            } else if (kind == StepKind::Representation) {
                dynamic_cast<IfcRepresentation&>(entity).m_ContextOfItems = context;
            }
            if (!bodyLines.write(kind, entity)) {
                line.str(std::string());
                line.clear();
                entity.getStepLine(line);
                out += line.str();
            }
            out += "\r\n";
        }
    };
    // The other classes' lines, through IFC++'s writer.
    const auto newLineStream = [] {
        auto line = std::make_unique<std::stringstream>();
        line->imbue(std::locale::classic());
        // Nine significant digits give every single-precision model value back exactly.
        line->precision(9);
        return line;
    };
    const size_t threadCount = std::min(size_t(std::max(1, stepWorkers)), runs);
    bool ok = true;
    if (threadCount <= 1) {
        std::string piece;
        piece.reserve(kRun * 64);
        StepKinds kinds;
        auto line = newLineStream();
        for (size_t run = 0; run < runs; ++run)
            numberRun(run);
        for (size_t run = 0; run < runs && ok; ++run) {
            piece.clear();
            formatRun(run, piece, kinds, *line);
            ok = sink(piece.data(), piece.size());
        }
    } else {
        const size_t window = threadCount * 2;
        std::vector<std::string> slots(window);
        std::vector<char> ready(window, 0);
        std::mutex lock;
        std::condition_variable changed;
        size_t next = 0, written = 0, numbered = 0;
        std::atomic<size_t> nextNumbered{0};
        bool failed = false;
        const auto work = [&] {
            size_t mine = 0;
            for (size_t run; (run = nextNumbered.fetch_add(1)) < runs; ++mine)
                numberRun(run);
            {
                std::unique_lock<std::mutex> guard(lock);
                numbered += mine;
                changed.notify_all();
                changed.wait(guard, [&] { return numbered >= runs; });
            }
            StepKinds kinds;
            auto line = newLineStream();
            for (;;) {
                size_t run = 0;
                {
                    std::unique_lock<std::mutex> guard(lock);
                    changed.wait(guard, [&] { return failed || next >= runs || next < written + window; });
                    if (failed || next >= runs)
                        return;
                    run = next++;
                }
                std::string& out = slots[run % window];
                out.clear();
                // Room for a run of typical lines at once: a growing piece would be moved
                // and its pages touched anew at every doubling.
                out.reserve(kRun * 64);
                bool done = true;
                try {
                    formatRun(run, out, kinds, *line);
                } catch (...) {
                    done = false;
                }
                {
                    std::lock_guard<std::mutex> guard(lock);
                    ready[run % window] = 1;
                    failed = failed || !done;
                }
                changed.notify_all();
            }
        };
        std::vector<std::thread> threads;
        threads.reserve(threadCount);
        for (size_t t = 0; t < threadCount; ++t)
            threads.emplace_back(work);
        for (size_t run = 0; run < runs && ok; ++run) {
            {
                std::unique_lock<std::mutex> guard(lock);
                changed.wait(guard, [&] { return failed || ready[run % window]; });
                if (failed) {
                    ok = false;
                    break;
                }
            }
            const std::string& out = slots[run % window];
            ok = sink(out.data(), out.size());
            {
                std::lock_guard<std::mutex> guard(lock);
                ready[run % window] = 0;
                written = run + 1;
                failed = failed || !ok;
            }
            changed.notify_all();
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            failed = failed || !ok;
        }
        changed.notify_all();
        for (std::thread& thread : threads)
            thread.join();
    }
    if (!ok)
        return false;
    static const char trailer[] = "ENDSEC;\r\nEND-ISO-10303-21;\r\n";
    return sink(trailer, sizeof trailer - 1);
}

void IFC_IO::forEachEntity(const std::function<void(const std::shared_ptr<BuildingEntity>&)>& visit) const
{
    for (const auto& entity : entities)
        visit(entity);
    for (const auto& job : jobs) {
        for (const IfcEntityList& list : job->memberEntities)
            for (const auto& entity : list)
                visit(entity);
        for (const auto& entity : job->closing)
            visit(entity);
    }
}

int IFC_IO::defaultStepWorkers()
{
    return loopThreadCount();
}

std::string IFC_IO::stepText(const std::u16string& path) const
{
    std::string text;
    writeStep(path, [&text](const char* data, size_t size) {
        text.append(data, size);
        return true;
    });
    return text;
}

bool IFC_IO::writeFile(const std::u16string& path)
{
    os::FileReplacer replacer(toUtf8(path));
    if (replacer.status() != os::FileReplacer::Status::Ok)
        return false;
    const int fd = replacer.createTemp();
    if (fd < 0)
        return false;
    const bool written = writeStep(path, [fd](const char* data, size_t size) {
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(fd, data + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    });
    if (::close(fd) != 0 || !written)
        return false;
    return replacer.commit();
}

}  // namespace zel
