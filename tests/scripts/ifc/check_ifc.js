// Reads an IFC file with web-ifc, a reader independent of IFC++: the schema must be IFC4, every
// line must parse, every entity's attribute count must equal the arity of web-ifc's IFC4 class,
// and the attributes IFC4 makes mandatory must be set for every entity kind the program writes
// (a kind missing from the table is an error too). Prints one JSON object: the count per type
// and, per named building element, the box of its triangulated body in the file's frame (Z up).
// Exits non-zero on the first problem found.
//   node check_ifc.js FILE.ifc
'use strict';
const fs = require('fs');
const path = require('path');
const WebIFC = require(path.join(__dirname, '../../node_modules/web-ifc/web-ifc-api-node.js'));

// Mandatory attributes per entity, by position among web-ifc's class attributes (a derived
// attribute is not among them, so IFCSIUNIT starts at UnitType), from the IFC4 schema.
// The second number is the least size of a list attribute.
const MANDATORY = {
  IFCPERSON: [],
  IFCORGANIZATION: [[1]],
  IFCPERSONANDORGANIZATION: [[0], [1]],
  IFCOWNERHISTORY: [[0], [1], [7]],
  IFCAPPLICATION: [[0], [1], [2], [3]],
  IFCSIUNIT: [[0], [2]],
  IFCUNITASSIGNMENT: [[0, 1]],
  IFCAXIS2PLACEMENT3D: [[0]],
  IFCCARTESIANPOINT: [[0, 1]],
  IFCDIRECTION: [[0, 2]],
  IFCLOCALPLACEMENT: [[1]],
  IFCPROJECT: [[0]],
  IFCBUILDING: [[0]],
  IFCBUILDINGSTOREY: [[0]],
  IFCRELAGGREGATES: [[0], [4], [5, 1]],
  IFCRELCONTAINEDINSPATIALSTRUCTURE: [[0], [4, 1], [5]],
  IFCGEOMETRICREPRESENTATIONCONTEXT: [[2], [4]],
  IFCPRODUCTDEFINITIONSHAPE: [[2, 1]],
  IFCSHAPEREPRESENTATION: [[0], [3, 1]],
  IFCFACETEDBREP: [[0]],
  IFCCLOSEDSHELL: [[0, 1]],
  IFCFACE: [[0, 1]],
  IFCFACEOUTERBOUND: [[0], [1]],
  IFCFACEBOUND: [[0], [1]],
  IFCPOLYLOOP: [[0, 3]],
  IFCBOUNDINGBOX: [[0], [1], [2], [3]],
  IFCBEAM: [[0]],
  IFCCOLUMN: [[0]],
  IFCWALL: [[0]],
  IFCSLAB: [[0]],
  IFCREINFORCINGBAR: [[0]],
};
const ELEMENTS = ['IFCBEAM', 'IFCCOLUMN', 'IFCWALL', 'IFCSLAB'];

function decodeStep(text) {
  return text.replace(/\\X2\\([0-9A-F]+)\\X0\\/g, (m, hex) => {
    let out = '';
    for (let i = 0; i < hex.length; i += 4) out += String.fromCharCode(parseInt(hex.substr(i, 4), 16));
    return out;
  });
}

async function main() {
  const file = process.argv[2];
  const api = new WebIFC.IfcAPI();
  await api.Init();
  const data = fs.readFileSync(file);
  const model = api.OpenModel(new Uint8Array(data));
  const schema = api.GetModelSchema(model);
  if (schema !== 'IFC4') throw new Error('schema ' + schema);
  const ids = api.GetAllLines(model);
  const counts = {};
  const names = {};
  for (let i = 0; i < ids.size(); ++i) {
    const id = ids.get(i);
    const raw = api.GetRawLineData(model, id);
    const name = api.GetNameFromTypeCode(raw.type);
    const upper = name.toUpperCase();
    const cls = WebIFC.IFC4[name] || Object.values(WebIFC.IFC4).find((c) => c && c.name && c.name.toUpperCase() === name);
    if (!cls) throw new Error('#' + id + ': unknown IFC4 type ' + name);
    // web-ifc's classes leave out derived attributes that the file writes as '*'.
    const derived = { IFCSIUNIT: 1 }[upper] || 0;
    if (raw.arguments.length !== cls.length + derived)
      throw new Error('#' + id + ' ' + name + ': ' + raw.arguments.length + ' attributes, IFC4 has ' + cls.length);
    const mandatory = MANDATORY[upper];
    if (!mandatory) throw new Error('#' + id + ': no mandatory-attribute entry for ' + name);
    for (const [position, least] of mandatory) {
      const index = position + derived;
      const value = raw.arguments[index];
      if (value === null || value === undefined)
        throw new Error('#' + id + ' ' + name + ': mandatory attribute ' + index + ' unset');
      if (least !== undefined && (!Array.isArray(value) || value.length < least))
        throw new Error('#' + id + ' ' + name + ': attribute ' + index + ' needs at least ' + least + ' entries');
    }
    api.GetLine(model, id);
    counts[name] = (counts[name] || 0) + 1;
    if (ELEMENTS.includes(upper) && raw.arguments[2]) names[id] = decodeStep(String(raw.arguments[2].value));
  }

  // Boxes of the triangulated bodies. web-ifc hands out Y-up coordinates: (X, Y, Z) of the file
  // becomes (X, Z, -Y); undone here, so the boxes are in the file's frame.
  const boxes = {};
  api.StreamAllMeshes(model, (mesh) => {
    const name = names[mesh.expressID];
    if (name === undefined) return;
    const box = boxes[name] || (boxes[name] = { min: [Infinity, Infinity, Infinity], max: [-Infinity, -Infinity, -Infinity] });
    for (let g = 0; g < mesh.geometries.size(); ++g) {
      const placed = mesh.geometries.get(g);
      const geometry = api.GetGeometry(model, placed.geometryExpressID);
      const vertices = api.GetVertexArray(geometry.GetVertexData(), geometry.GetVertexDataSize());
      const m = placed.flatTransformation;
      for (let v = 0; v < vertices.length; v += 6) {
        const x = vertices[v], y = vertices[v + 1], z = vertices[v + 2];
        const wx = m[0] * x + m[4] * y + m[8] * z + m[12];
        const wy = m[1] * x + m[5] * y + m[9] * z + m[13];
        const wz = m[2] * x + m[6] * y + m[10] * z + m[14];
        const p = [wx, -wz, wy];
        for (let k = 0; k < 3; ++k) {
          box.min[k] = Math.min(box.min[k], p[k]);
          box.max[k] = Math.max(box.max[k], p[k]);
        }
      }
      if (geometry.delete) geometry.delete();
    }
  });
  console.log(JSON.stringify({ counts, boxes }));
  api.CloseModel(model);
}

main().catch((e) => {
  console.error(String(e && e.stack || e));
  process.exit(1);
});
