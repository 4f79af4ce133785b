'use strict';
// Shared by the addon's tests: where the addon is, and loading it once.
const path = require('node:path');

const addonPath = process.env.ZELK_ADDON || path.join(__dirname, '..', '..', '..', 'build', 'libzelk.node');

module.exports = { addonPath, zelk: require(addonPath) };
