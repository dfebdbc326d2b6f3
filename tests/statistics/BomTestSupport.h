// Recognised component drawings for the bill-of-materials workbooks: two drawings of slab panels
// (the first with two further components) with HPB300/6, HRB400/8 and HRB400/10 bars, truss rows
// of two designations sharing one name text, and embedded items equal in number and size but
// of different kinds; builders for smaller records.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../varkon/VarkonTestSupport.h"
#include "reverse/TabPhaseResoult.h"
#include "statistics/CustomizedExcel.h"

namespace bomtest {

using zel::BomRecords;

inline std::shared_ptr<zel::TabPhaseResoult> record(const std::string& number, int32_t totalCount)
{
    auto r = zel::makeAttachedDataRecord();
    r->plate->number = number;
    r->plate->totalCount = totalCount;
    return r;
}

// A bar row: grade, radius (m), mark number, count, single length (m), single weight (kg).
inline std::shared_ptr<zel::rebarInfo> rebar(int32_t grade, float radius, int32_t groupNo, int32_t count,
                                             float unitLength, float unitWeight)
{
    auto b = std::make_shared<zel::rebarInfo>();
    b->mark = std::to_string(groupNo);
    b->name = "C" + std::to_string(int(radius * 2000.0f + 0.5f));
    b->grade = grade;
    b->radius = radius;
    b->groupNo = groupNo;
    b->count = count;
    b->unitLength = unitLength;
    b->totalLength = unitLength * float(count);
    b->unitWeight = unitWeight;
    b->totalWeight = unitWeight * float(count);
    return b;
}

// A truss row: name text, truss type index, count, single length (m), total weight (kg).
inline std::shared_ptr<zel::rebarInfo> truss(const std::string& spec, int32_t type, int32_t count, float length,
                                             float totalWeight)
{
    auto t = std::make_shared<zel::rebarInfo>();
    t->kind = 3;
    t->name = spec;
    t->trussType = type;
    t->grade = 2;
    t->radius = 0.004f;
    t->count = count;
    t->unitLength = length;
    t->totalLength = length * float(count);
    t->totalWeight = totalWeight;
    return t;
}

inline std::shared_ptr<zel::embedInfo> item(int32_t kind, const std::string& name, const std::string& spec,
                                            int32_t count)
{
    auto e = std::make_shared<zel::embedInfo>();
    e->kind = kind;
    e->name = name;
    e->spec = spec;
    e->count = count;
    return e;
}

inline void fillPlate(zel::PlateInfo& p, const std::string& number, const std::string& floors, int32_t totalCount)
{
    p.number = number;
    p.floorText = floors;
    p.concreteGrade = 2;
    p.totalCount = totalCount;
    p.countPerFloor = 2;
    p.length = 2.4f;
    p.width = 1.2f;
    p.thickness = 0.06f;
    p.volume = 0.1728f;
    p.weight = 0.432f;
    p.totalVolume = 0.5184f;
}

// The shared fixture: DBS1 (with DBS1a and DBS1b) and DBS2.
inline BomRecords fixture(const std::string& sketch)
{
    auto a = zel::makeAttachedDataRecord();
    fillPlate(*a->plate, "DBS1", "3~10", 3);
    auto more1 = std::make_shared<zel::PlateInfo>();
    fillPlate(*more1, "DBS1a", "3~10", 2);
    auto more2 = std::make_shared<zel::PlateInfo>();
    fillPlate(*more2, "DBS1b", "B1-5", 1);
    a->morePlates = {more1, more2};
    auto b6 = rebar(0, 0.003f, 2, 4, 2.35f, 0.522f);
    b6->sketchPng = sketch;
    b6->sketchWidth = 40;
    b6->sketchHeight = 20;
    a->rebars = {b6, rebar(2, 0.004f, 5, 10, 1.2f, 0.474f), rebar(2, 0.004f, 9, 2, 2.0f, 0.79f),
                 rebar(2, 0.005f, 1, 3, 3.0f, 1.85f)};
    a->trusses = {truss("A80", 1, 2, 2.4f, 4.2f), truss("A80", 9, 1, 2.0f, 2.1f)};
    a->embeds1 = {item(1, "M1", "86X86", 2)};
    a->embeds3 = {item(0, "M1", "86X86", 4)};

    auto b = zel::makeAttachedDataRecord();
    fillPlate(*b->plate, "DBS2", "屋面", 1);
    b->rebars = {rebar(2, 0.004f, 5, 6, 1.2f, 0.474f)};
    b->trusses = {truss("A80", 1, 3, 2.4f, 6.3f)};
    b->embeds2 = {item(2, "ZS1", "D50", 1)};
    return {a, b};
}

}  // namespace bomtest
