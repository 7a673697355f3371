// What the editor calls. A node tree travels as JSON: a text is a string, a classed node is a
// list of its class followed by its children. A sub-language's root has no class.
function vxTree(node) {
  var out = [node.sublanguage ? '' : (node.kind || '')];
  for (var i = 0; i < node.children.length; i++) {
    var c = node.children[i];
    out.push(typeof c === 'string' ? c : vxTree(c));
  }
  return out;
}

// {"relevance", "illegal", "nodes"} of `text` in `language`.
function vxHighlight(text, language, ignoreIllegals) {
  var r = hljs.highlight(text, { language: language, ignoreIllegals: ignoreIllegals });
  return JSON.stringify({ relevance: r.relevance, illegal: !!r.illegal, nodes: vxTree(r.emitter.root).slice(1) });
}

// The language automatic detection finds among the registered ones, or "".
function vxDetect(text) {
  var r = hljs.highlightAuto(text);
  return r.language || '';
}

function vxLanguages() {
  return JSON.stringify(hljs.listLanguages());
}
