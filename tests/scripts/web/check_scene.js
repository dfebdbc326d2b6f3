// Reads a three.js JSON Object document with three's own ObjectLoader (a reader independent of
// the program) and prints what it built: per mesh its name, parent group, matrixWorld, geometry
// uuid, vertex and index counts, index array type, userData and material (type and colour), the
// index of the storey group it stands under and the box of its vertices in the scene's frame
// (min and max, y up), the storey groups with their matrices, and the number of distinct
// geometry objects. Exits non-zero when the loader throws.
//   node check_scene.js building.json
'use strict';
const fs = require('fs');
const path = require('path');
const THREE = require(path.join(__dirname, '../../node_modules/three/build/three.cjs'));

const text = fs.readFileSync(process.argv[2], 'utf8');
const loader = new THREE.ObjectLoader();
const root = loader.parse(JSON.parse(text));
root.updateMatrixWorld(true);
const meshes = [];
const geometries = new Set();
root.traverse((o) => {
  if (!o.isMesh) return;
  const g = o.geometry;
  geometries.add(g);
  let top = o;
  while (top.parent && top.parent !== root) top = top.parent;
  const box = new THREE.Box3().setFromObject(o);
  meshes.push({
    name: o.name,
    parent: o.parent ? o.parent.name : null,
    matrixWorld: Array.from(o.matrixWorld.elements),
    geometry: g.uuid,
    vertices: g.attributes.position ? g.attributes.position.count : 0,
    indices: g.index ? g.index.count : 0,
    indexType: g.index ? g.index.array.constructor.name : null,
    maxIndex: g.index ? Math.max(-1, ...g.index.array) : -1,
    userData: o.userData,
    material: o.material ? { type: o.material.type, color: o.material.color ? o.material.color.getHex() : null } : null,
    group: root.children.indexOf(top),
    box: { min: box.min.toArray(), max: box.max.toArray() },
  });
});
process.stdout.write(JSON.stringify({
  groups: root.children.map((c) => c.name),
  groupMatrices: root.children.map((c) => Array.from(c.matrixWorld.elements)),
  meshes,
  distinctGeometries: geometries.size,
}));
