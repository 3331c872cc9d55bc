// Checks generated pages in a real browser (Debian's Chromium through
// playwright-core). Usage: node browser_test.js BASE_URL
// BASE_URL serves the folder that holds folder/, folder-expand/, menu/,
// menu-case/ and files/, each with an index.htm written by the generator's
// BrowserPages test.
// Prints one line per check and closes with "N passed, M failed".
'use strict';

const { chromium } = require('playwright-core');

const baseUrl = (process.argv[2] || '').replace(/\/+$/, '');
if (!baseUrl) {
  console.error('usage: node browser_test.js BASE_URL');
  process.exit(2);
}

const browserArgs = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

function assert(condition, message) {
  if (!condition) throw new Error(message);
}

function near(a, b, tolerance = 2) {
  return Math.abs(a - b) <= tolerance;
}

// One fresh browser context (own cookies) per check; script errors on the
// page fail the check. options.screen: the screen the page sees (as large
// as the window when not given).
async function withPage(browser, path, body, options = {}) {
  const contextOptions = { viewport: { width: 1280, height: 800 } };
  if (options.screen) contextOptions.screen = options.screen;
  const context = await browser.newContext(contextOptions);
  const errors = [];
  try {
    const page = await context.newPage();
    page.on('pageerror', (error) => errors.push(error.message));
    // Missing files are checked where they matter (pictures); other console
    // errors come from the page's own script.
    page.on('console', (message) => {
      if (message.type() === 'error' && !message.text().startsWith('Failed to load resource')) {
        errors.push(message.text());
      }
    });
    // Nothing beyond the test server: the fixture's links lead nowhere.
    await context.route('**/*', (route) => {
      const url = route.request().url();
      if (url.startsWith(baseUrl + '/')) return route.continue();
      return route.abort();
    });
    const response = await page.goto(`${baseUrl}/${path}`, { waitUntil: 'load' });
    assert(response && response.ok(), `${path} not served (${response && response.status()})`);
    await body(page, context);
    assert(errors.length === 0, `script errors on the page: ${errors.join(' | ')}`);
  } finally {
    await context.close();
  }
}

// The folder item whose text is name, at top level or below.
async function folderItem(page, name) {
  const id = await page.evaluate((wanted) => {
    for (const item of document.querySelectorAll('div[id^="Out"]')) {
      if (/^Out\d+_\d+$/.test(item.id) && item.textContent.replace(/\u25BA$/, '').trim() === wanted) return item.id;
    }
    return null;
  }, name);
  assert(id, `no folder item "${name}"`);
  return id;
}

async function containerState(page, itemId) {
  return page.evaluate((id) => {
    const container = document.getElementById(id + 'd');
    const picture = document.getElementById(id + 'i');
    if (!container) return null;
    const rect = container.getBoundingClientRect();
    return {
      display: container.style.display,
      shown: getComputedStyle(container).display !== 'none' && rect.height > 0,
      picture: picture ? decodeURIComponent(picture.getAttribute('src')) : null,
      pictureLoaded: picture ? picture.complete && picture.naturalWidth > 0 : false,
    };
  }, itemId);
}

async function waitPicturesLoaded(page) {
  await page.waitForFunction(() => Array.from(document.images).every((image) => image.complete));
}

// The cookie as the browser holds it for the page (default path: the page's folder).
async function cookieValue(page, name) {
  const cookie = (await page.context().cookies(page.url())).find((c) => c.name === name);
  return cookie ? cookie.value : undefined;
}

const checks = [];
function check(name, body) {
  checks.push({ name, body });
}

// ---- Folder style -------------------------------------------------------

check('folder page: well-formed XHTML, script functions present, folders start closed', async (browser) => {
  await withPage(browser, 'folder/index.htm', async (page, context) => {
    const text = await (await context.request.get(`${baseUrl}/folder/index.htm`)).text();
    const parseError = await page.evaluate((source) => {
      const doc = new DOMParser().parseFromString(source, 'application/xhtml+xml');
      const error = doc.getElementsByTagName('parsererror')[0];
      return error ? error.textContent : null;
    }, text);
    assert(parseError === null, `page is not well-formed: ${parseError}`);
    const kinds = await page.evaluate(() => [typeof clickHandler, typeof setCookie, typeof readtree,
      typeof toggleAll, document.onclick === clickHandler]);
    assert(kinds.join() === 'function,function,function,undefined,true', `script state: ${kinds.join()}`);
    for (const name of ['Alpha', 'Inner', 'Beta']) {
      const state = await containerState(page, await folderItem(page, name));
      assert(state && !state.shown, `${name} is open on load`);
    }
    assert(await page.isVisible('#Outd'), 'top container hidden');
  });
});

check('folder page: a click opens and closes a folder and swaps its picture', async (browser) => {
  await withPage(browser, 'folder/index.htm', async (page) => {
    const alpha = await folderItem(page, 'Alpha');
    let state = await containerState(page, alpha);
    assert(state.picture.endsWith('/urlfldr.gif'), `closed picture at start: ${state.picture}`);

    // A click on the item's text opens it.
    const box = await page.locator(`#${alpha}`).boundingBox();
    await page.mouse.click(box.x + box.width - 5, box.y + box.height / 2);
    await waitPicturesLoaded(page);
    state = await containerState(page, alpha);
    assert(state.shown && state.display === 'list-item', `Alpha not opened: ${JSON.stringify(state)}`);
    assert(state.picture === 'img--a&b/urlfldro.gif', `open picture: ${state.picture}`);
    assert(state.pictureLoaded, 'open picture did not load');
    assert(await cookieValue(page, `${alpha}d`) === 'show', 'cookie "show" not stored');
    assert(await page.isVisible('text=Inner'), 'sub-folder not shown');

    // A click on the folder's picture closes it again.
    await page.click(`#${alpha}i`);
    await waitPicturesLoaded(page);
    state = await containerState(page, alpha);
    assert(!state.shown && state.display === 'none', `Alpha not closed: ${JSON.stringify(state)}`);
    assert(state.picture === 'img--a&b/urlfldr.gif', `closed picture: ${state.picture}`);
    assert(state.pictureLoaded, 'closed picture did not load');
    assert(await cookieValue(page, `${alpha}d`) === 'none', 'cookie "none" not stored');
  });
});

check('folder page: a reload reopens the folders that were open', async (browser) => {
  await withPage(browser, 'folder/index.htm', async (page) => {
    const alpha = await folderItem(page, 'Alpha');
    const inner = await folderItem(page, 'Inner');
    const beta = await folderItem(page, 'Beta');
    await page.click(`#${alpha}`);
    await page.click(`#${inner}`);
    await page.click(`#${beta}`);
    await page.click(`#${beta}`); // opened and closed again: stays closed

    await page.reload({ waitUntil: 'load' });
    await waitPicturesLoaded(page);
    for (const [id, name] of [[alpha, 'Alpha'], [inner, 'Inner']]) {
      const state = await containerState(page, id);
      assert(state.shown, `${name} not reopened`);
      assert(state.picture.endsWith('/urlfldro.gif') && state.pictureLoaded, `${name} picture: ${state.picture}`);
    }
    const betaState = await containerState(page, beta);
    assert(!betaState.shown && betaState.picture.endsWith('/urlfldr.gif'), 'Beta reopened although closed');

    // A reopened folder closes on the next click.
    await page.click(`#${alpha}`);
    assert(!(await containerState(page, alpha)).shown, 'reopened Alpha did not close');
  });
});

check('folder page: a reload reopens folders among other cookies, a longer value counting as "show"', async (browser) => {
  await withPage(browser, 'folder/index.htm', async (page, context) => {
    const alpha = await folderItem(page, 'Alpha');
    const inner = await folderItem(page, 'Inner');
    const beta = await folderItem(page, 'Beta');
    const cookie = (name, value) => ({ name, value, domain: '127.0.0.1', path: '/' });
    // Cookies of other names before, between and after the folders' own;
    // "Outlook" begins like a folder cookie but names no container.
    await context.addCookies([cookie('theme', 'dark'), cookie(`${alpha}d`, 'showing'), cookie('Outlook', 'show'),
      cookie(`${beta}d`, 'none'), cookie(`${inner}d`, 'show'), cookie('zeta', 'show')]);
    await page.reload({ waitUntil: 'load' });
    await waitPicturesLoaded(page);
    for (const [id, name] of [[alpha, 'Alpha'], [inner, 'Inner']]) {
      const state = await containerState(page, id);
      assert(state.shown && state.picture.endsWith('/urlfldro.gif'), `${name} not reopened: ${JSON.stringify(state)}`);
    }
    const betaState = await containerState(page, beta);
    assert(!betaState.shown && betaState.picture.endsWith('/urlfldr.gif'), 'Beta opened although its cookie says none');
  });
});

check('folder page with expand-all: the heading opens and closes all folders', async (browser) => {
  await withPage(browser, 'folder-expand/index.htm', async (page) => {
    const heading = page.locator('div.head');
    assert(await heading.getAttribute('title') === 'Click to Expand/Close All', 'heading title missing');
    const names = ['Alpha', 'Inner', 'Beta'];
    const ids = [];
    for (const name of names) ids.push(await folderItem(page, name));
    const beta = ids[2];

    await page.click(`#${beta}`); // remembered as open
    await heading.click();
    await waitPicturesLoaded(page);
    for (let i = 0; i < ids.length; i++) {
      const state = await containerState(page, ids[i]);
      assert(state.shown, `${names[i]} not opened by expand-all`);
      assert(state.picture === 'icons/urlfldro.gif' && state.pictureLoaded, `${names[i]} picture ${state.picture}`);
    }
    assert(await page.isVisible('text=Deep'), 'deepest item not shown');

    await heading.click();
    await waitPicturesLoaded(page);
    for (let i = 0; i < 2; i++) {
      const state = await containerState(page, ids[i]);
      assert(!state.shown && state.picture === 'icons/urlfldr.gif', `${names[i]} not closed by close-all`);
    }
    const betaState = await containerState(page, beta);
    assert(betaState.shown && betaState.picture === 'icons/urlfldro.gif', 'remembered Beta not kept open');
    assert(await page.isVisible('#Outd'), 'top container hidden');

    await heading.click(); // and open all again
    for (let i = 0; i < ids.length; i++) {
      assert((await containerState(page, ids[i])).shown, `${names[i]} not opened by the third click`);
    }
  });
});

check('folder page with expand-all: after expanding, a click toggles that folder alone', async (browser) => {
  await withPage(browser, 'folder-expand/index.htm', async (page) => {
    const heading = page.locator('div.head');
    const alpha = await folderItem(page, 'Alpha');
    const inner = await folderItem(page, 'Inner');
    const beta = await folderItem(page, 'Beta');
    await heading.click();
    await page.click(`#${alpha}`);
    await waitPicturesLoaded(page);
    const alphaState = await containerState(page, alpha);
    assert(!alphaState.shown && alphaState.picture === 'icons/urlfldr.gif', `Alpha not closed: ${JSON.stringify(alphaState)}`);
    assert(await cookieValue(page, `${alpha}d`) === 'none', 'Alpha\'s cookie not stored');
    assert((await containerState(page, beta)).shown, 'Beta closed by a click on Alpha');
    const innerState = await containerState(page, inner);
    assert(innerState.display === 'list-item' && innerState.picture === 'icons/urlfldro.gif',
      `Inner changed by a click on Alpha: ${JSON.stringify(innerState)}`);

    // Still expanded: the next click on the heading closes everything.
    await heading.click();
    for (const [id, name] of [[alpha, 'Alpha'], [inner, 'Inner'], [beta, 'Beta']]) {
      assert(!(await containerState(page, id)).shown, `${name} left open by close-all`);
    }
  });
});

// ---- Menu style ----------------------------------------------------------

// A folder item's sub-menu is the container whose id is the item's + "d".
async function menuBox(page, itemId) {
  return page.evaluate((id) => {
    const item = document.getElementById(id);
    const menu = document.getElementById(id + 'd');
    const itemRect = item.getBoundingClientRect();
    const menuRect = menu.getBoundingClientRect();
    const style = getComputedStyle(menu);
    return {
      open: style.display !== 'none' && style.visibility === 'visible' && menuRect.width > 0,
      item: { top: itemRect.top, left: itemRect.left, right: itemRect.right },
      menu: { top: menuRect.top, left: menuRect.left, right: menuRect.right },
      text: menu.textContent.trim(),
    };
  }, itemId);
}

function assertBeside(box, name) {
  assert(box.open, `${name} sub-menu not open`);
  assert(near(box.menu.left, box.item.right) && near(box.menu.top, box.item.top),
    `${name} sub-menu not beside its item: item ${JSON.stringify(box.item)}, menu ${JSON.stringify(box.menu)}`);
}

check('menu page: pointing at folders opens their sub-menus beside them; a click closes all', async (browser) => {
  await withPage(browser, 'menu/index.htm', async (page) => {
    const kinds = await page.evaluate(() => [typeof ShowMenu, typeof highlight, typeof HideMenu, typeof ShowSubMenu]);
    assert(kinds.every((kind) => kind === 'function'), `menu script not loaded: ${kinds.join()}`);
    const alpha = await folderItem(page, 'Alpha');
    const beta = await folderItem(page, 'Beta');
    const empty = await folderItem(page, 'Empty');
    for (const id of [alpha, beta, empty]) assert(!(await menuBox(page, id)).open, `${id} open on load`);

    await page.hover(`#${alpha}`);
    assertBeside(await menuBox(page, alpha), 'Alpha');
    assert(await page.getAttribute(`#${alpha}`, 'class') === 'ItemMouseOver', 'Alpha not highlighted');

    const inner = await folderItem(page, 'Inner');
    await page.hover(`#${inner}`);
    assertBeside(await menuBox(page, inner), 'Inner');
    assert((await menuBox(page, alpha)).open, 'Alpha closed while pointing into its sub-menu');

    await page.hover(`#${beta}`);
    assertBeside(await menuBox(page, beta), 'Beta');
    assert(!(await menuBox(page, alpha)).open && !(await menuBox(page, inner)).open,
      'sub-menus of Alpha still open after pointing at Beta');

    await page.hover(`#${empty}`);
    const emptyBox = await menuBox(page, empty);
    assertBeside(emptyBox, 'Empty');
    assert(emptyBox.text === '(Empty)', `empty folder's box holds "${emptyBox.text}"`);

    await page.hover(`#${alpha}`);
    await page.hover(`#${inner}`);
    await page.mouse.click(1000, 700); // anywhere on the page
    for (const [id, name] of [[alpha, 'Alpha'], [inner, 'Inner'], [beta, 'Beta'], [empty, 'Empty']]) {
      assert(!(await menuBox(page, id)).open, `${name} sub-menu still open after a click`);
    }
  });
});

// The item of a shortcut (not a folder) whose text is name.
async function linkItem(page, name) {
  const id = await page.evaluate((wanted) => {
    for (const item of document.querySelectorAll('div[id^="item"]')) {
      if (item.textContent.trim() === wanted) return item.id;
    }
    return null;
  }, name);
  assert(id, `no item "${name}"`);
  return id;
}

// The ids of the sub-menus shown now, sorted.
async function openMenus(page) {
  return page.evaluate(() => Array.from(document.querySelectorAll('div.menu')).filter((menu) => {
    const style = getComputedStyle(menu);
    return style.display !== 'none' && style.visibility === 'visible';
  }).map((menu) => menu.id).sort());
}

check('menu page: no item names its sub-menu in an attribute; pointing opens exactly the path to the item, at every depth', async (browser) => {
  await withPage(browser, 'menu/index.htm', async (page) => {
    const named = await page.evaluate(() => document.querySelectorAll('[menu]').length);
    assert(named === 0, `${named} elements carry a "menu" attribute`);
    const alpha = await folderItem(page, 'Alpha');
    const inner = await folderItem(page, 'Inner');
    const beta = await folderItem(page, 'Beta');
    const steps = [
      [alpha, [alpha]],
      [inner, [alpha, inner]],
      [await linkItem(page, 'Deep'), [alpha, inner]],
      [await linkItem(page, 'One'), [alpha]],
      [beta, [beta]],
      [await linkItem(page, 'Three'), [beta]],
      [await linkItem(page, 'Top'), []],
    ];
    for (const [id, path] of steps) {
      await page.hover(`#${id}`);
      const expected = path.map((folder) => `${folder}d`).sort();
      const open = await openMenus(page);
      assert(open.join() === expected.join(), `pointing at ${id}: open ${open.join() || 'none'}, wanted ${expected.join() || 'none'}`);
    }
  });
});

check('menu page of folders differing only in case: each opens its own sub-menu', async (browser) => {
  await withPage(browser, 'menu-case/index.htm', async (page) => {
    const own = { Case: 'One', CASE: 'Two', case: 'Three' };
    for (const [name, shortcut] of Object.entries(own)) {
      const id = await folderItem(page, name);
      await page.hover(`#${id}`);
      const box = await menuBox(page, id);
      assertBeside(box, name);
      assert(box.text === shortcut, `${name} opens a sub-menu holding "${box.text}", not "${shortcut}"`);
      assert((await openMenus(page)).join() === `${id}d`, `pointing at ${name}: open ${(await openMenus(page)).join()}`);
    }
  });
});

check('menu page: ShowMenu, which the page does not call, finds the menu by the item\'s id too', async (browser) => {
  await withPage(browser, 'menu/index.htm', async (page) => {
    const beta = await folderItem(page, 'Beta');
    const shown = await page.evaluate((id) => {
      const item = document.getElementById(id);
      ShowMenu(item);
      const menu = document.getElementById(id + 'd');
      const rect = item.getBoundingClientRect();
      return { className: item.className, visibility: menu.style.visibility,
        top: parseFloat(menu.style.top) - rect.top, left: parseFloat(menu.style.left) - rect.right };
    }, beta);
    assert(shown.className === 'barOver' && shown.visibility === 'visible' && near(shown.top, 0) && near(shown.left, 0),
      `ShowMenu gave ${JSON.stringify(shown)}`);
  });
});

check('menu page: folder items end in a sign every browser shows, not a symbol-font letter', async (browser) => {
  await withPage(browser, 'menu/index.htm', async (page) => {
    // The arrows of the top menu (the sub-menus are closed).
    const arrows = await page.evaluate(() => Array.from(document.querySelectorAll('#Outd span.Arrow')).map((arrow) => ({
      text: arrow.textContent,
      font: getComputedStyle(arrow).fontFamily,
      width: arrow.getBoundingClientRect().width,
    })));
    assert(arrows.length >= 3, `${arrows.length} arrows`);
    for (const arrow of arrows) {
      assert(arrow.text === '\u25BA' && !/webdings/i.test(arrow.font) && arrow.width > 0,
        `arrow ${JSON.stringify(arrow)}`);
    }
  });
});

check('menu page: a sub-menu beyond the screen\'s right edge opens to the left of its item', async (browser) => {
  const screen = { width: 400, height: 800 };
  await withPage(browser, 'menu/index.htm', async (page) => {
    const alpha = await folderItem(page, 'Alpha');
    await page.hover(`#${alpha}`);
    const alphaBox = await menuBox(page, alpha);
    assertBeside(alphaBox, 'Alpha');
    assert(alphaBox.menu.left <= screen.width, `fixture: Alpha's sub-menu already beyond ${screen.width}px`);

    const inner = await folderItem(page, 'Inner');
    await page.hover(`#${inner}`);
    const innerBox = await menuBox(page, inner);
    assert(innerBox.open, 'Inner sub-menu not open');
    assert(innerBox.item.right > screen.width, `fixture: Inner ends at ${innerBox.item.right}px, within the screen`);
    assert(near(innerBox.menu.right, innerBox.item.left) && near(innerBox.menu.top, innerBox.item.top),
      `Inner sub-menu not left of its item: item ${JSON.stringify(innerBox.item)}, menu ${JSON.stringify(innerBox.menu)}`);
  }, { screen });
});

// ---- Links to files ------------------------------------------------------

check('files page: a relative link to a name with "#", "%" and a blank opens that file', async (browser) => {
  await withPage(browser, 'files/index.htm', async (page) => {
    const link = page.locator('a', { hasText: 'a#b %c' });
    assert(await link.count() === 1, 'no link to a#b %c');
    const [response] = await Promise.all([page.waitForNavigation(), link.click()]);
    assert(response && response.ok(), `link led to ${response && response.url()} (${response && response.status()})`);
    assert((await response.text()) === 'the file behind the hash', `link opened another file: ${response.url()}`);
  });
});

// ---- Pictures -------------------------------------------------------------

check('pictures page: pictures whose folder and names hold "#", "%" and blanks load; two types whose pictures share a name show their own, and so do the badge and a picture named like it', async (browser) => {
  await withPage(browser, 'pictures/index.htm', async (page) => {
    await waitPicturesLoaded(page);
    const pictures = await page.evaluate(() => Array.from(document.images).map((image) => ({
      src: image.getAttribute('src'),
      width: image.complete ? image.naturalWidth : 0,
      item: image.parentElement.textContent.trim(),
    })));
    // Heading, badge, the folder Sub, Link and Inner in it, and the four files.
    assert(pictures.length === 9, `pictures: ${JSON.stringify(pictures)}`);
    for (const picture of pictures) assert(picture.width > 0, `not loaded: ${picture.src}`);
    const widthOf = (item) => (pictures.find((picture) => picture.item === item) || {}).width;
    assert(widthOf('x') === 88, `x.one shows a picture ${widthOf('x')} wide`);
    assert(widthOf('y') === 16, `y.two shows a picture ${widthOf('y')} wide`);
    assert(widthOf('Link') === 32, `Link shows a picture ${widthOf('Link')} wide`);
    assert(widthOf('w') === 16, `w.four shows a picture ${widthOf('w')} wide`);
    const badge = pictures.find((picture) => picture.src.endsWith('/valid-xhtml10.gif'));
    assert(badge && badge.width === 88, `the badge: ${JSON.stringify(badge)}`);
    const background = await page.evaluate(async () => {
      const match = /url\("(.*)"\)/.exec(getComputedStyle(document.getElementById('brambleleaf')).backgroundImage);
      if (!match) return 'none';
      const response = await fetch(match[1]);
      return response.ok ? (await response.arrayBuffer()).byteLength : response.status;
    });
    assert(typeof background === 'number' && background > 100, `background: ${background}`);
    // The folder's picture swapped by the script loads too.
    const sub = await folderItem(page, 'Sub');
    await page.click(`#${sub}`);
    await waitPicturesLoaded(page);
    const state = await containerState(page, sub);
    assert(state.shown && state.pictureLoaded, `open folder: ${JSON.stringify(state)}`);
  });
});

(async () => {
  let passed = 0;
  let failed = 0;
  let browser;
  try {
    browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: browserArgs });
  } catch (error) {
    console.error(`cannot start Chromium: ${error.message}`);
    console.log(`0 passed, ${checks.length} failed`);
    process.exit(1);
  }
  try {
    for (const { name, body } of checks) {
      try {
        await body(browser);
        passed++;
        console.log(`ok - ${name}`);
      } catch (error) {
        failed++;
        console.log(`not ok - ${name}\n    ${error.message.split('\n')[0]}`);
      }
    }
  } finally {
    await browser.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
})();
