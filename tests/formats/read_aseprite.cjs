// Prints what ase-parser (an Aseprite reader independent of sprite16) reads
// of an Aseprite file, one fact a line, for tests/aseprite_test.cpp:
//   size WIDTH HEIGHT depth DEPTH transparent INDEX frames N
//   layer visible|hidden background|normal TYPE OPACITY BLEND NAME
//   palette SIZE HEX (red, green, blue, alpha of each entry)
//   frame FRAME DURATION (milliseconds)
//   cel FRAME LAYER X Y OPACITY TYPE WIDTH HEIGHT HEX (the pixels, inflated)
// Usage: node read_aseprite.cjs FILE
'use strict';
const fs = require('fs');
const Aseprite = require('ase-parser');

const file = process.argv[2];
const ase = new Aseprite(fs.readFileSync(file), file);
ase.parse();
const lines = [];
lines.push(`size ${ase.width} ${ase.height} depth ${ase.colorDepth} transparent ${ase.paletteIndex} frames ${ase.numFrames}`);
for (const layer of ase.layers) {
  lines.push(`layer ${layer.flags.visible ? 'visible' : 'hidden'} ${layer.flags.background ? 'background' : 'normal'} ` +
             `${layer.type} ${layer.opacity} ${layer.blendMode} ${layer.name}`);
}
const colours = ase.palette.colors.map((c) => [c.red, c.green, c.blue, c.alpha]).flat();
lines.push(`palette ${ase.palette.paletteSize} ${Buffer.from(colours).toString('hex')}`);
ase.frames.forEach((frame, f) => {
  lines.push(`frame ${f} ${frame.frameDuration}`);
  for (const cel of frame.cels) {
    lines.push(`cel ${f} ${cel.layerIndex} ${cel.xpos} ${cel.ypos} ${cel.opacity} ${cel.celType} ${cel.w} ${cel.h} ` +
               (cel.rawCelData ? cel.rawCelData.toString('hex') : '-'));
  }
});
process.stdout.write(lines.join('\n') + '\n');
