#include "exchange/IFC_IO.h"

#include <cerrno>
#include <clocale>
#include <ctime>
#include <ifcpp/IFC4/include/IfcApplication.h>
#include <ifcpp/IFC4/include/IfcAxis2Placement3D.h>
#include <ifcpp/IFC4/include/IfcBuilding.h>
#include <ifcpp/IFC4/include/IfcChangeActionEnum.h>
#include <ifcpp/IFC4/include/IfcDimensionCount.h>
#include <ifcpp/IFC4/include/IfcGeometricRepresentationContext.h>
#include <ifcpp/IFC4/include/IfcGloballyUniqueId.h>
#include <ifcpp/IFC4/include/IfcIdentifier.h>
#include <ifcpp/IFC4/include/IfcLabel.h>
#include <ifcpp/IFC4/include/IfcLocalPlacement.h>
#include <ifcpp/IFC4/include/IfcOrganization.h>
#include <ifcpp/IFC4/include/IfcOwnerHistory.h>
#include <ifcpp/IFC4/include/IfcPerson.h>
#include <ifcpp/IFC4/include/IfcPersonAndOrganization.h>
#include <ifcpp/IFC4/include/IfcProject.h>
#include <ifcpp/IFC4/include/IfcReal.h>
#include <ifcpp/IFC4/include/IfcRepresentation.h>
#include <ifcpp/IFC4/include/IfcRepresentationContext.h>
#include <ifcpp/IFC4/include/IfcSIUnit.h>
#include <ifcpp/IFC4/include/IfcSIUnitName.h>
#include <ifcpp/IFC4/include/IfcText.h>
#include <ifcpp/IFC4/include/IfcTimeStamp.h>
#include <ifcpp/IFC4/include/IfcUnitAssignment.h>
#include <ifcpp/IFC4/include/IfcUnitEnum.h>
#include <ifcpp/model/BuildingGuid.h>
#include <sstream>
#include <unistd.h>

#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "foundation/Utf8Text.h"
#include "os/FileReplacer.h"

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
    const std::wstring author = toIfcText(ifcAuthorName());
    const std::wstring company = toIfcText(ifcOrganisationName());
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
    context->m_WorldCoordinateSystem = std::dynamic_pointer_cast<IfcAxis2Placement3D>(world->m_RelativePlacement);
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
    header += "FILE_NAME('" + stepString(path) + "','" + time + "',(''),('',''),'','KVTA.IFC','');\r\n";
    header += "FILE_SCHEMA(('IFC4'));\r\nENDSEC;\r\nDATA;\r\n";
    if (!sink(header.data(), header.size()))
        return false;

    int id = 0;
    forEachEntity([&id](const std::shared_ptr<BuildingEntity>& entity) { entity->m_entity_id = ++id; });
    // The lines go out in pieces of about a megabyte, so the text is never held whole.
    constexpr std::streamoff kPiece = 1 << 20;
    std::stringstream lines;
    lines.imbue(std::locale::classic());
    // Nine significant digits give every single-precision model value back exactly.
    lines.precision(9);
    const auto flush = [&] {
        const std::string piece = lines.str();
        lines.str(std::string());
        lines.clear();
        return sink(piece.data(), piece.size());
    };
    bool ok = true;
    forEachEntity([&](const std::shared_ptr<BuildingEntity>& entity) {
        if (!ok)
            return;
        if (auto* root = dynamic_cast<IfcRoot*>(entity.get())) {
            if (!root->m_GlobalId)
                root->m_GlobalId = std::make_shared<IfcGloballyUniqueId>(createBase64Uuid<wchar_t>().data());
            root->m_OwnerHistory = ownerHistory;
        } else if (auto* representation = dynamic_cast<IfcRepresentation*>(entity.get())) {
            representation->m_ContextOfItems = context;
        }
        entity->getStepLine(lines);
        lines << "\r\n";
        if (lines.tellp() >= kPiece)
            ok = flush();
    });
    if (!ok)
        return false;
    lines << "ENDSEC;\r\nEND-ISO-10303-21;\r\n";
    return flush();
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
