// Reads an IFC file with web-ifc, a reader independent of IFC++: the schema must be IFC4, every
// line must parse, and every entity's attribute count must equal the arity of web-ifc's IFC4
// class. Prints the count per type; exits non-zero on the first problem found.
//   node check_ifc.js FILE.ifc
'use strict';
const fs = require('fs');
const path = require('path');
const WebIFC = require(path.join(__dirname, '../../node_modules/web-ifc/web-ifc-api-node.js'));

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
  for (let i = 0; i < ids.size(); ++i) {
    const id = ids.get(i);
    const raw = api.GetRawLineData(model, id);
    const name = api.GetNameFromTypeCode(raw.type);
    const cls = WebIFC.IFC4[name] || Object.values(WebIFC.IFC4).find((c) => c && c.name && c.name.toUpperCase() === name);
    if (!cls) throw new Error('#' + id + ': unknown IFC4 type ' + name);
    // web-ifc's classes leave out derived attributes that the file writes as '*'.
    const derived = { IFCSIUNIT: 1 }[name.toUpperCase()] || 0;
    if (raw.arguments.length !== cls.length + derived)
      throw new Error('#' + id + ' ' + name + ': ' + raw.arguments.length + ' attributes, IFC4 has ' + cls.length);
    api.GetLine(model, id);
    counts[name] = (counts[name] || 0) + 1;
  }
  console.log(JSON.stringify(counts));
  api.CloseModel(model);
}

main().catch((e) => {
  console.error(String(e && e.stack || e));
  process.exit(1);
});
