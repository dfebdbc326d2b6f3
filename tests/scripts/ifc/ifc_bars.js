// Lists the reinforcing bars of an IFC file as web-ifc reads them, each with the building element
// it belongs to (followed up the aggregations: a bar under a group, a truss or an anchor head's
// bar ends at its element). Prints one JSON object:
//   {"elements": [{"id", "type", "name", "bars": [{"name", "type", "diameter", "length"}]}]}
// with diameters and lengths in the file's length unit (the program writes metres).
//   node ifc_bars.js FILE.ifc
'use strict';
const fs = require('fs');
const path = require('path');
const WebIFC = require(path.join(__dirname, '../../node_modules/web-ifc/web-ifc-api-node.js'));

const ELEMENTS = ['IFCBEAM', 'IFCCOLUMN', 'IFCWALL', 'IFCSLAB', 'IFCSTAIR', 'IFCSTAIRFLIGHT', 'IFCBUILDINGELEMENTPART'];

function decodeStep(text) {
  return text.replace(/\\X2\\([0-9A-F]+)\\X0\\/g, (m, hex) => {
    let out = '';
    for (let i = 0; i < hex.length; i += 4) out += String.fromCharCode(parseInt(hex.substr(i, 4), 16));
    return out;
  });
}

function idsOf(api, model, type) {
  const list = api.GetLineIDsWithType(model, type);
  return Array.from({ length: list.size() }, (_, k) => list.get(k));
}

async function main() {
  const api = new WebIFC.IfcAPI();
  await api.Init();
  const model = api.OpenModel(new Uint8Array(fs.readFileSync(process.argv[2])));
  const raw = (id) => api.GetRawLineData(model, id);
  const typeOf = (id) => api.GetNameFromTypeCode(raw(id).type).toUpperCase();
  const text = (v) => (v && v.value !== undefined && v.value !== null ? decodeStep(String(v.value)) : '');
  const ref = (v) => (v && typeof v === 'object' && v.type === 5 ? v.value : null);
  const parent = {};
  for (const rel of idsOf(api, model, WebIFC.IFCRELAGGREGATES)) {
    const args = raw(rel).arguments;
    const whole = ref(args[4]);
    for (const part of args[5] || []) parent[ref(part)] = whole;
  }
  const elements = {};
  for (const id of idsOf(api, model, WebIFC.IFCREINFORCINGBAR)) {
    const args = raw(id).arguments;
    let owner = parent[id];
    while (owner && !ELEMENTS.includes(typeOf(owner))) owner = parent[owner];
    const key = owner || 0;
    if (!elements[key])
      elements[key] = { id: key, type: owner ? typeOf(owner) : '', name: owner ? text(raw(owner).arguments[2]) : '', bars: [] };
    const number = (v) => (v && v.value !== undefined && v.value !== null ? Number(v.value) : null);
    elements[key].bars.push({
      name: text(args[2]),
      type: args[12] && args[12].value !== undefined ? String(args[12].value) : '',
      diameter: number(args[9]),
      length: number(args[11]),
    });
  }
  process.stdout.write(JSON.stringify({ elements: Object.values(elements) }));
}

main().catch((e) => {
  process.stderr.write(String(e && e.stack ? e.stack : e) + '\n');
  process.exit(2);
});
