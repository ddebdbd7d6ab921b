// Writes EaseReference.inc, the reference values the ease tests compare
// the ease scripts with: each curve of the npm package `eases` at a fixed
// set of times, printed with 17 significant digits.
//
// Run once, whenever the table needs remaking:
//   npm install --prefix /tmp/eases-ref eases
//   NODE_PATH=/tmp/eases-ref/node_modules node make_ease_reference.js > EaseReference.inc
'use strict';
const eases = require('eases');
const version = require('eases/package.json').version;

// Script name and the package's name for the same curve, in script order.
const curves = [
  ['EaseLinear', 'linear'],
  ['EaseInQuad', 'quadIn'], ['EaseOutQuad', 'quadOut'], ['EaseInOutQuad', 'quadInOut'],
  ['EaseInCubic', 'cubicIn'], ['EaseOutCubic', 'cubicOut'], ['EaseInOutCubic', 'cubicInOut'],
  ['EaseInQuart', 'quartIn'], ['EaseOutQuart', 'quartOut'], ['EaseInOutQuart', 'quartInOut'],
  ['EaseInQuint', 'quintIn'], ['EaseOutQuint', 'quintOut'], ['EaseInOutQuint', 'quintInOut'],
  ['EaseInSine', 'sineIn'], ['EaseOutSine', 'sineOut'], ['EaseInOutSine', 'sineInOut'],
  ['EaseInCirc', 'circIn'], ['EaseOutCirc', 'circOut'], ['EaseInOutCirc', 'circInOut'],
  ['EaseInExpo', 'expoIn'], ['EaseOutExpo', 'expoOut'], ['EaseInOutExpo', 'expoInOut'],
  ['EaseInElastic', 'elasticIn'], ['EaseOutElastic', 'elasticOut'], ['EaseInOutElastic', 'elasticInOut'],
  ['EaseInBack', 'backIn'], ['EaseOutBack', 'backOut'], ['EaseInOutBack', 'backInOut'],
  ['EaseInBounce', 'bounceIn'], ['EaseOutBounce', 'bounceOut'], ['EaseInOutBounce', 'bounceInOut'],
];

// Every twentieth of the way, and the places where piecewise curves
// change formula (the bounce's 4/11, 8/11 and 9/10, the halves).
const times = [];
for (let i = 0; i <= 20; ++i) times.push(i / 20);
times.push(4 / 11, 8 / 11, 0.9, 0.49999, 0.50001, 0.123456789, 0.987654321);

console.log(`// Made by make_ease_reference.js from the npm package eases ${version}; do not edit.`);
console.log('// {script name, t, curve value at t}');
for (const [script, name] of curves) {
  for (const t of times) {
    console.log(`{"${script}", ${t.toPrecision(17)}, ${eases[name](t).toPrecision(17)}},`);
  }
}
