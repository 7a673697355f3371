// Mends two faults of Qt's JavaScript engine that highlight.js meets.
(function () {
  'use strict';
  // A regular expression's `source` puts a backslash before every "/" of the pattern, even one
  // escaped already, so a pattern built again from it matches a backslash there. Taking one
  // backslash off before each "/" gives the pattern as written.
  var sourceOf = Object.getOwnPropertyDescriptor(RegExp.prototype, 'source').get;
  Object.defineProperty(RegExp.prototype, 'source', {
    configurable: true,
    get: function () {
      return sourceOf.call(this).replace(/\\\//g, '/');
    }
  });

  // `sort` orders wrongly once an array has been shifted or unshifted, and is not stable; the
  // core sorts its detection results and its modes' keyword lists and needs both.
  function ascending(a, b) {
    var x = String(a), y = String(b);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  Object.defineProperty(Array.prototype, 'sort', {
    configurable: true,
    writable: true,
    value: function (compare) {
      var cmp = typeof compare === 'function' ? compare : ascending;
      var n = this.length >>> 0;
      var items = [], holes = 0, undefs = 0, i;
      for (i = 0; i < n; i++) {
        if (!(i in this)) holes++;
        else if (this[i] === undefined) undefs++;
        else items.push(this[i]);
      }
      var buf = new Array(items.length);
      for (var width = 1; width < items.length; width *= 2) {
        for (var lo = 0; lo < items.length; lo += 2 * width) {
          var mid = Math.min(lo + width, items.length), hi = Math.min(lo + 2 * width, items.length);
          var a = lo, b = mid, k = lo;
          while (a < mid && b < hi) buf[k++] = cmp(items[b], items[a]) < 0 ? items[b++] : items[a++];
          while (a < mid) buf[k++] = items[a++];
          while (b < hi) buf[k++] = items[b++];
        }
        var t = items; items = buf; buf = t;
      }
      for (i = 0; i < items.length; i++) this[i] = items[i];
      for (var j = 0; j < undefs; j++) this[i++] = undefined;
      for (; i < n; i++) delete this[i];
      return this;
    }
  });
})();
