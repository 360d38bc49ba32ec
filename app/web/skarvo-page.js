// The host page's side of the configurator: its loading overlay, the page
// functions the app calls ("closeLoadScreen", "OpenMagento"), the digests the
// app uses, the start-up attributes taken from this page's address
// (?id=SCENEID&dealer=ADDRESS) and keeping the room when the page is left.
"use strict";

(function () {
  var overlay = document.getElementById("loading");
  var fill = overlay.querySelector(".fill");
  var statusLine = overlay.querySelector(".status");
  var canvas = document.getElementById("canvas");
  // The build's content-hashed names of the files the app's loader asks for by plain name.
  var files = JSON.parse(document.currentScript.dataset.files || "{}");

  // What the page saw, for whoever embeds or tests it.
  var page = (window.skarvoPage = { closeLoadScreenCalls: 0, baskets: [], attributes: null, sent: [], stepMs: {} });

  // The room as the app sees it (products and where they show on the canvas,
  // the bill, the camera), for scripts and tests driving the page.
  // Null until the app's runtime is up: a fresh visit can be asked before its wasm has started.
  page.roomDump = function () {
    if (typeof Module === "undefined" || !Module.calledRun) return null;
    return JSON.parse(Module.ccall("skarvo_room_dump", "string", [], []));
  };

  // Closed, the overlay leaves the accessibility tree at once and the page once it has faded.
  window.closeLoadScreen = function () {
    page.closeLoadScreenCalls += 1;
    overlay.classList.add("closed");
    overlay.setAttribute("aria-hidden", "true");
    setTimeout(function () {
      if (overlay.classList.contains("closed")) overlay.hidden = true;
    }, 250);
  };

  // What a screen reader says as the app moves on; the app's own windows are drawn in the canvas.
  var announcer = document.getElementById("announcer");
  var stepWords = {
    "country-selector": "Choose your country",
    splash: "The dealer's welcome is shown",
    room: "The room is ready",
  };
  function announce(step) {
    if (stepWords[step]) announcer.textContent = stepWords[step];
  }

  // The page's field over the canvas field being edited (PageTextField): the
  // browser's keyboards, paste, autofill and screen readers work on it, and
  // its text goes to the app after each edit.
  var field = document.getElementById("field");
  var fieldKinds = [
    { type: "text", inputMode: "text", autocomplete: "off" },
    { type: "text", inputMode: "numeric", autocomplete: "off" },
    { type: "email", inputMode: "email", autocomplete: "email" },
  ];
  var closingField = false;
  function endField(submit) {
    if (!field.hidden) Module.ccall("skarvo_field_ended", null, ["number"], [submit ? 1 : 0]);
  }
  window.skarvoField = {
    open: function (keyboard, value, name) {
      var kind = fieldKinds[keyboard] || fieldKinds[0];
      field.type = kind.type;
      field.inputMode = kind.inputMode;
      field.autocomplete = kind.autocomplete;
      if (name) field.setAttribute("aria-label", name);
      else field.removeAttribute("aria-label");
      field.value = value;
      field.hidden = false;
      field.focus({ preventScroll: true });
    },
    // In canvas pixels from the top-left corner.
    place: function (x, y, width, height, screenWidth) {
      var perCss = screenWidth / (canvas.clientWidth || screenWidth);
      var style = field.style;
      style.left = x / perCss + "px";
      style.top = y / perCss + "px";
      style.width = width / perCss + "px";
      style.height = height / perCss + "px";
    },
    show: function (value) {
      if (field.value !== value) field.value = value;
    },
    close: function () {
      closingField = true;
      field.blur();
      field.hidden = true;
      closingField = false;
    },
  };
  field.addEventListener("input", function () {
    Module.ccall("skarvo_field_typed", null, ["string"], [field.value]);
  });
  field.addEventListener("blur", function () {
    if (!closingField) endField(false);
  });
  // Keys meant for the page's own controls never reach the app (which would
  // type them a second time, and keeps Backspace and Tab from the page), and
  // Tab, which the app has no use for, always moves the focus.
  // Registered before the app's window listens, so this runs first.
  ["keydown", "keypress", "keyup"].forEach(function (type) {
    window.addEventListener(type, function (e) {
      var target = e.target;
      if (e.key === "Tab") {
        e.stopImmediatePropagation();
        return;
      }
      if (!target || target === canvas || !/^(INPUT|BUTTON|SELECT|TEXTAREA)$/.test(target.tagName)) return;
      e.stopImmediatePropagation();
      if (target !== field || type !== "keydown") return;
      if (e.key === "Enter") {
        e.preventDefault();
        endField(true);
      } else if (e.key === "Escape") {
        endField(false);
      }
    }, true);
  });

  // The app's buttons mirrored as the page's own, and what it says in the live regions (AccessibleMirror).
  var actions = document.getElementById("actions");
  var regions = { price: document.getElementById("price-status"), message: document.getElementById("messages") };
  window.skarvoMirror = {
    buttons: function (list) {
      var focused = document.activeElement && document.activeElement.parentNode === actions
        ? document.activeElement.dataset.path : null;
      actions.textContent = "";
      list.forEach(function (entry) {
        var button = document.createElement("button");
        button.type = "button";
        button.dataset.path = entry[0];
        button.textContent = entry[1];
        actions.appendChild(button);
        if (entry[0] === focused) button.focus({ preventScroll: true });
      });
    },
    say: function (region, text) {
      if (regions[region]) regions[region].textContent = text;
    },
  };
  actions.addEventListener("click", function (e) {
    var path = e.target && e.target.dataset && e.target.dataset.path;
    if (path) Module.ccall("skarvo_press", "number", ["string"], [path]);
  });

  // The dealer shop hand-off: a dealer's page posts this basket to its shop.
  window.OpenMagento = function (basket) {
    page.baskets.push(basket === undefined ? "" : String(basket));
    window.dispatchEvent(new CustomEvent("skarvo-basket", { detail: basket }));
  };

  function showStatus(text, fraction) {
    statusLine.textContent = text;
    if (fraction !== undefined) fill.style.width = Math.round(Math.min(1, Math.max(0, fraction)) * 100) + "%";
  }

  function fail(text) {
    overlay.hidden = false;
    overlay.removeAttribute("aria-hidden");
    overlay.classList.remove("closed");
    overlay.classList.add("failed");
    showStatus(text, 1);
  }

  // "id" and "dealer" of this page's query, joined as the app expects them.
  // A value holding "&" or "=" cannot be passed and is left out.
  function attributeText() {
    var query = new URLSearchParams(window.location.search);
    var pieces = [];
    ["id", "dealer"].forEach(function (name) {
      var value = query.get(name);
      if (value !== null && !/[&=]/.test(value)) pieces.push(name + "=" + value);
    });
    return pieces.join("&");
  }

  function send(target, operation, argument) {
    page.sent.push([target, operation, argument]);
    Module.ccall("skarvo_host_message", null, ["string", "string", "string"], [target, operation, argument]);
  }

  var loaderObject = "ExternalSceneIDLoader";

  // Sent once, also when the address names nothing: the app then goes on at
  // once with the country choice. The page never gives up on its own address,
  // so it sends no time-out.
  function handOverAttributes() {
    var text = attributeText();
    page.attributes = text;
    send(loaderObject, "GetAttributes", text);
  }

  // The app's log: its level tag picks the console method; the further lines
  // of a message keep its level.
  var lastLevel = "error";
  function printErr(text) {
    var tag = /^\[(info|warning|error)\]/.exec(text);
    if (tag) lastLevel = tag[1];
    else if (/^warning:/i.test(text)) lastLevel = "warning";
    else if (/^(Aborted|exception|RuntimeError|Uncaught)/.test(text)) lastLevel = "error";  // the runtime's own
    if (lastLevel === "info") console.log(text);
    else if (lastLevel === "warning") console.warn(text);
    else console.error(text);
  }

  var digestsReady = Promise.all([hashwasm.createMD5(), hashwasm.createSHA256()]);

  window.Module = {
    canvas: canvas,
    locateFile: function (path, prefix) {
      return (prefix || "") + (files[path] || path);
    },
    print: function (text) {
      // When each start-up step was first drawn: the frame after the one that reports it.
      var step = /start-up step "([^"]+)"/.exec(text);
      if (step) announce(step[1]);
      if (step && !(step[1] in page.stepMs))
        requestAnimationFrame(function () {
          if (!(step[1] in page.stepMs)) page.stepMs[step[1]] = performance.now();
        });
      console.log(text);
    },
    printErr: printErr,
    skarvoFrames: 0,
    preRun: [function () {
      Module.addRunDependency("skarvo-digests");
      digestsReady.then(function (hashers) {
        Module.skarvoDigests = { md5: hashers[0], sha256: hashers[1] };
        Module.removeRunDependency("skarvo-digests");
      }, function (error) {
        fail("The page could not start its digests: " + error);
      });
    }],
    setStatus: function (text) {
      // "Downloading data... (12/345)"
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) showStatus("Loading content", 0.1 + 0.8 * (parseFloat(m[1]) / parseFloat(m[2])));
      else if (text) showStatus("Starting", 0.95);
    },
    onFirstFrame: function () {
      page.firstFrameMs = performance.now();
      handOverAttributes();
    },
    onAbort: function (what) { fail("The configurator stopped: " + what); },
  };

  // The WebGL context takes long to make (the GPU process starts): made now,
  // while the app downloads, at the canvas's size in device pixels and with
  // the attributes the app's window asks for, so the app takes it as it is
  // (getContext answers the canvas's context) and resizes nothing.
  // The ratio is capped as the app caps it (BrowserPixelRatio).
  var box = canvas.getBoundingClientRect();
  var ratio = Math.min(window.devicePixelRatio || 1, 2);
  canvas.width = Math.round(box.width * ratio);
  canvas.height = Math.round(box.height * ratio);
  canvas.getContext("webgl2", { alpha: false, depth: false, stencil: true, antialias: false });

  // Leaving or hiding the page writes the room's last change to the page's
  // storage at once; changes that could not be kept there make the page ask
  // before it goes.
  function keepTheRoom() {
    if (page.firstFrameMs === undefined) return 0;
    try {
      return Module.ccall("skarvo_before_leave", "number", [], []);
    } catch (e) {
      return 0;
    }
  }
  window.addEventListener("beforeunload", function (e) {
    if (!keepTheRoom()) return;
    e.preventDefault();
    e.returnValue = "";
  });
  window.addEventListener("pagehide", keepTheRoom);
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") keepTheRoom();
  });

  canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });
  window.addEventListener("error", function (e) { fail("The configurator could not start. Reload the page to try again."); });
  showStatus("Loading", 0.05);
})();
