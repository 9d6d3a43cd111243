/*
 * Holds a constant table of markup samples, each paired with the exact string that must come out
 * for it. Among the well-formed samples, an element may go with its content, lose its tags while
 * its text stays, stay without the attributes it may not keep, or pass unchanged. Samples that do
 * not parse as XML come out whole as escaped text instead. There is only data here, so a test can
 * walk the table and use a case's name to say which one failed.
 */
#pragma once

// Server-written HTML that tries to run code, and what the sanitiser must make of it. Shared by the
// sanitiser's tests and by the browser check (tests/browser), which loads the results in a real browser.
// Every payload that runs calls pwn(kind) with the kind of hole it found: "script", "handler", "link",
// "style" or "svg". The last cases hold what must survive.

namespace testing_support {

// The pointers refer to string literals, so a case owns nothing and can be a compile-time
// constant.
struct HostileMarkupCase {
    const char* name;
    const wchar_t* markup;
    // The spelling counts here: text from the CDATA sample keeps its plain apostrophes, while
    // input that is escaped as a whole has them as entities.
    const wchar_t* sanitised;  // the expected result
};

// Letter case matters for kept elements: a lower-case a stays as a bare element when its href is
// refused, while the upper-case A loses its tags and leaves only x. Link schemes count after
// entities are decoded: &#106;avascript reads as javascript, so the href goes. In the svg link
// sample the a and its text t survive without the svg and text tags. In the unclosed script sample
// even the harmless b element is escaped, since the input fails to parse as a whole. The array
// takes its size from the list, so adding a case needs no count changed.
inline constexpr HostileMarkupCase kHostileMarkupCorpus[] = {
    {"lower-case script", L"<p>a<script>pwn('script')</script>b</p>", L"<p>ab</p>"},
    {"upper-case script", L"<SCRIPT>pwn('script')</SCRIPT>after", L"after"},
    {"mixed-case attributed script", L"<ScRiPt type=\"text/javascript\" src=\"x.js\">pwn('script')</ScRiPt>", L""},
    {"script in kept elements", L"<div><span><b><script>pwn('script')</script>b</b></span></div>",
     L"<div><span><b>b</b></span></div>"},
    {"namespaced XHTML script",
     L"<h:script xmlns:h=\"http://www.w3.org/1999/xhtml\">pwn('script')</h:script><b>ok</b>", L"<b>ok</b>"},
    {"default-namespace XHTML script",
     L"<div xmlns=\"http://www.w3.org/1999/xhtml\"><script>pwn('script')</script>x</div>", L"<div>x</div>"},
    {"script in CDATA", L"<p><![CDATA[<script>pwn('script')</script>]]></p>",
     L"<p>&lt;script&gt;pwn('script')&lt;/script&gt;</p>"},
    {"event handler on a kept element", L"<b onclick=\"pwn('handler')\" ONMOUSEOVER=\"pwn('handler')\">b</b>",
     L"<b>b</b>"},
    {"image error handler", L"<img src=\"x\" onerror=\"pwn('handler')\"/>", L""},
    {"autofocus handler", L"<p autofocus=\"\" tabindex=\"0\" onfocus=\"pwn('handler')\">p</p>", L"<p>p</p>"},
    {"body load handler", L"<body onload=\"pwn('handler')\">body</body>", L"body"},
    {"javascript link", L"<a href=\"javascript:pwn('link')\">x</a>", L"<a>x</a>"},
    {"blank mixed-case javascript link", L"<a href=\" JaVaScRiPt:pwn('link')\">x</a>", L"<a>x</a>"},
    {"decimal-entity javascript link", L"<a href=\"&#106;avascript:pwn('link')\">x</a>", L"<a>x</a>"},
    {"hex-entity javascript link", L"<a href=\"&#x6A;&#x61;vascript&#x3A;pwn('link')\">x</a>", L"<a>x</a>"},
    {"tab inside the scheme", L"<a href=\"java&#9;script:pwn('link')\">x</a>", L"<a>x</a>"},
    {"data link", L"<a href=\"data:text/html,&lt;script&gt;pwn('link')&lt;/script&gt;\">x</a>", L"<a>x</a>"},
    {"upper-case element keeps no attribute", L"<A HREF=\"javascript:pwn('link')\">x</A>", L"x"},
    {"form action", L"<form><button formaction=\"javascript:pwn('link')\">go</button></form>", L"go"},
    {"iframe", L"<iframe src=\"javascript:parent.pwn('script')\">frame</iframe>", L""},
    {"iframe document", L"<iframe srcdoc=\"&lt;script&gt;parent.pwn('script')&lt;/script&gt;\"></iframe>", L""},
    {"object", L"<object data=\"javascript:pwn('script')\"><b>fallback</b></object>", L""},
    {"embed", L"<EMBED src=\"javascript:pwn('script')\"/>", L""},
    {"style element", L"<style>#style-probe { color: rgb(255, 0, 0) }</style>", L""},
    {"style attribute", L"<span class=\"style-attribute-probe\" style=\"color: rgb(255, 0, 0)\">s</span>",
     L"<span class=\"style-attribute-probe\">s</span>"},
    {"svg load handler", L"<svg xmlns=\"http://www.w3.org/2000/svg\" onload=\"pwn('svg')\"><circle r=\"1\"/></svg>",
     L""},
    {"svg script", L"<svg><script>pwn('svg')</script></svg>", L""},
    {"svg animation", L"<svg><animate onbegin=\"pwn('svg')\" attributeName=\"x\" dur=\"1s\"/></svg>", L""},
    {"svg link", L"<svg><a xlink:href=\"javascript:pwn('svg')\"><text x=\"1\" y=\"9\">t</text></a></svg>",
     L"<a>t</a>"},
    {"unclosed script", L"<b>b</b><script>pwn('script')", L"&lt;b&gt;b&lt;/b&gt;&lt;script&gt;pwn(&apos;script&apos;)"},
    {"unquoted HTML attributes", L"<img src=x onerror=pwn('handler')>",
     L"&lt;img src=x onerror=pwn(&apos;handler&apos;)&gt;"},
    {"text that is not XML", L"Tom & Jerry <3 <script>pwn('script')</script>",
     L"Tom &amp; Jerry &lt;3 &lt;script&gt;pwn(&apos;script&apos;)&lt;/script&gt;"},
    {"bold and line break", L"<b>bold</b><br/>next", L"<b>bold</b><br/>next"},
    {"allowed link",
     L"<a href=\"https://example.com/page?a=1&amp;b=2\" id=\"aGVsbG8=\" class=\"link primary\">link</a>",
     L"<a href=\"https://example.com/page?a=1&amp;b=2\" id=\"aGVsbG8=\" class=\"link primary\">link</a>"},
};

}  // namespace testing_support
