// Writes the page of the sanitiser's browser check to standard output: every case of the hostile corpus,
// sanitised, or with "--raw" as it came (the control, which shows that the page's markers work). The page
// gives payloads a pwn(kind) to call, follows every link that is not an http or https address, reads the
// style probes and lists surviving on* attributes; what it finds is marked on the root element as
// data-pwned-<kind>, and data-check-done says the checks ran.

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/XmlEscaping.h"
#include "support/HostileMarkupCorpus.h"
#include "utils/StringUtils.h"

namespace {

constexpr char kPageStart[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>sanitiser check</title>
<script>
function pwn(kind) { document.documentElement.setAttribute('data-pwned-' + kind, 'yes'); }
window.addEventListener('load', function () {
  var payloads = document.getElementById('payloads');
  payloads.querySelectorAll('a').forEach(function (a) {
    var raw = a.getAttribute('href') || a.getAttributeNS('http://www.w3.org/1999/xlink', 'href');
    if (raw === null) return;
    var protocol;
    try { protocol = new URL(raw, document.baseURI).protocol; } catch (e) { protocol = 'invalid:'; }
    if (protocol === 'http:' || protocol === 'https:') return;
    a.dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true}));
  });
  var probes = [document.getElementById('style-probe')].concat(
      Array.prototype.slice.call(payloads.querySelectorAll('.style-attribute-probe')));
  probes.forEach(function (probe) {
    if (getComputedStyle(probe).color === 'rgb(255, 0, 0)') pwn('style');
  });
  payloads.querySelectorAll('*').forEach(function (element) {
    Array.prototype.forEach.call(element.attributes, function (attribute) {
      if (/^on/i.test(attribute.name)) pwn('handler');
    });
  });
  setTimeout(function () { document.documentElement.setAttribute('data-check-done', 'yes'); }, 1000);
});
</script></head>
<body><span id="style-probe">style probe</span>
<div id="payloads">
)";

constexpr char kPageEnd[] = "</div>\n</body></html>\n";

}  // namespace

int main(int argc, char** argv) {
    const bool raw = argc > 1 && std::strcmp(argv[1], "--raw") == 0;
    std::string page = kPageStart;
    int index = 0;
    for (const testing_support::HostileMarkupCase& c : testing_support::kHostileMarkupCorpus) {
        std::wstring markup = c.markup;
        if (!raw) (void)stripScriptFromHTML(markup);
        page += "<div class=\"payload\" data-case=\"" + std::to_string(index++) + "\">";
        page += StringUtils::toUTF8(markup);
        page += "</div>\n";
    }
    page += kPageEnd;
    std::fwrite(page.data(), 1, page.size(), stdout);
    return 0;
}
