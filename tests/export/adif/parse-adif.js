#!/usr/bin/env node
// Parses an ADIF file with a published parser and prints what it read as JSON, so that the
// export's test can compare every field with what it meant to write.
'use strict';
const fs = require('fs');
const { AdifParser } = require('adif-parser-ts');

if (process.argv.length !== 3) {
  console.error('usage: parse-adif.js FILE.adi');
  process.exit(2);
}
// latin1 keeps one character per byte, so the parser counts field lengths in bytes as ADIF does.
const text = fs.readFileSync(process.argv[2], 'latin1');
process.stdout.write(JSON.stringify(AdifParser.parseAdi(text)) + '\n');
