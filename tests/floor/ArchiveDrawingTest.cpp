// An archive drawing written as DXF and read back by ezdxf.
#include <gtest/gtest.h>

#include <filesystem>

#include "ReferenceFixtures.h"
#include "floor/ReferenceDrawingDxf.h"
#include "recognition/TextBatch.h"
#include "render/TextElement.h"

using namespace reftest;

TEST(ArchiveDrawingTest, EzdxfReadsLayersLinesAndTexts)
{
    StrReferenceGraph archive;
    archive.name = "原始参照图（二次导入替换）";
    archive.entityLayerMap["洞口"] = {item(rect(0.5f, 0.4f, 0.9f, 0.8f))};
    archive.entityLayerMap["XH"] = {item({{1, 1}, {1.25f, 1}}, false)};
    auto label = zel::TextBatch::create();
    auto element = label->addText();
    element->setTextUtf8("B-1");
    // Element positions are in the batch's frame.
    label->setPosition(VORN::Vector3(1, 0, 1));
    element->position = VORN::Vector3(1, 0, 2);
    element->fontSize = 0.3f;
    archive.textLayerMap["板名称"] = {label};

    testsupport::TempDir dir;
    const std::string path = (dir.path() / "archive.dxf").string();
    std::string error;
    ASSERT_TRUE(zel::writeReferenceDrawingDxf(archive, path, &error)) << error;

    const std::string script =
        "import sys, ezdxf\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "audit = doc.audit()\n"
        "names = sorted(l.dxf.name for l in doc.layers if l.dxf.name not in ('0', 'Defpoints'))\n"
        "print('units', doc.header.get('$INSUNITS'), doc.header.get('$DWGCODEPAGE'))\n"
        "print('layers', ','.join(names))\n"
        "for e in doc.modelspace().query('LINE'):\n"
        "    s, t = e.dxf.start, e.dxf.end\n"
        "    print('LINE', e.dxf.layer, '%.1f %.1f %.1f %.1f' % (s.x, s.y, t.x, t.y))\n"
        "for e in doc.modelspace().query('TEXT'):\n"
        "    p = e.dxf.insert\n"
        "    print('TEXT', e.dxf.layer, e.dxf.text, '%.1f %.1f %.1f' % (p.x, p.y, e.dxf.height))\n"
        "print('errors', len(audit.errors))\n";
    std::string out;
    ASSERT_EQ(testsupport::runProgram({"/usr/bin/python3", "-c", script, path}, &out), 0) << out;
    EXPECT_EQ(out,
              "units 4 ANSI_936\n"
              "layers XH,板名称,洞口\n"
              "LINE XH 1000.0 1000.0 1250.0 1000.0\n"
              "LINE 洞口 500.0 400.0 900.0 400.0\n"
              "LINE 洞口 900.0 400.0 900.0 800.0\n"
              "LINE 洞口 900.0 800.0 500.0 800.0\n"
              "LINE 洞口 500.0 800.0 500.0 400.0\n"
              "TEXT 板名称 B-1 2000.0 3000.0 300.0\n"
              "errors 0\n");
}

TEST(ArchiveDrawingTest, UnwritableTargetIsReportedAndLeavesNoFile)
{
    StrReferenceGraph archive;
    archive.entityLayerMap["L"] = {item(rect(0, 0, 1, 1))};
    testsupport::TempDir dir;
    const auto path = dir.path() / "missing-folder" / "archive.dxf";
    std::string error;
    EXPECT_FALSE(zel::writeReferenceDrawingDxf(archive, path.string(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(path));
}
