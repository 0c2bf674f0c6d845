// Tarvik Studio in the browser: the game's files, their configuration forms, the change
// history and the assistant's chat. Everything the server or the assistant says goes into
// the page as text (textContent), never as markup, and styles are set through the CSSOM:
// the page's security policy allows no inline script or style.
'use strict';

(() => {
  // ---------------------------------------------------------------- small helpers

  const $ = (id) => document.getElementById(id);

  // An element with a class and text; further children may follow.
  function el(tag, cls, text, ...children) {
    const node = document.createElement(tag);
    if (cls) node.className = cls;
    if (text !== undefined && text !== null && text !== '') node.textContent = String(text);
    for (const child of children) if (child) node.append(child);
    return node;
  }

  function button(label, cls, onClick, title) {
    const b = el('button', cls || 'btn', label);
    b.type = 'button';
    if (title) b.title = title;
    if (onClick) b.addEventListener('click', onClick);
    return b;
  }

  function clear(node) {
    while (node.firstChild) node.removeChild(node.firstChild);
    return node;
  }

  const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

  function hidden(node, hide) {
    node.hidden = !!hide;
  }

  // ---------------------------------------------------------------- the key and requests

  const KEY_STORE = 'studio.key';
  const LOST = 'Sin conexión con Studio. ¿Sigue abierto el juego?';
  const BAD_KEY = 'La llave de Studio no es válida. Abrí Studio de nuevo desde el juego.';

  // The key comes in the address's fragment once; the tab keeps it in session storage and the
  // fragment leaves the address bar and the history at once.
  function readKey() {
    const match = /[#&]k=([^&]*)/.exec(location.hash || '');
    if (match) {
      let key = match[1];
      try {
        key = decodeURIComponent(key);
      } catch (e) {
        // an undecodable key is tried as it came
      }
      try {
        sessionStorage.setItem(KEY_STORE, key);
      } catch (e) {
        // storage refused: the key still works until the tab reloads
      }
      history.replaceState(null, '', location.pathname + location.search);
      return key;
    }
    try {
      return sessionStorage.getItem(KEY_STORE) || '';
    } catch (e) {
      return '';
    }
  }

  let key = '';

  function setConnection(state) {
    const conn = $('conn');
    conn.dataset.state = state;
    $('conn-text').textContent = state === 'ok' ? 'Conectado' : state === 'lost' ? 'Sin conexión' : 'Conectando…';
  }

  async function request(method, path, body, signal) {
    let answer;
    try {
      answer = await fetch(path, {
        method,
        headers: {'X-Studio-Key': key, 'Content-Type': 'application/json'},
        cache: 'no-store',
        credentials: 'same-origin',
        body: body === undefined ? undefined : JSON.stringify(body),
        signal,
      });
    } catch (e) {
      if (e && e.name === 'AbortError') throw e;
      setConnection('lost');
      throw new Error(LOST);
    }
    setConnection('ok');
    if (answer.status === 401 || answer.status === 403) throw new Error(BAD_KEY);
    try {
      return await answer.json();
    } catch (e) {
      if (e && e.name === 'AbortError') throw e;
      throw new Error('Respuesta inválida del servidor (HTTP ' + answer.status + ')');
    }
  }

  // One editor request; a reply that says no is an error with its text.
  async function call(op, fields) {
    const reply = await request('POST', '/api/call', Object.assign({op}, fields || {}));
    if (!reply || reply.ok === false) throw new Error((reply && reply.error) || 'Error desconocido');
    return reply;
  }

  // ---------------------------------------------------------------- notices and dialogs

  function notice(text, kind, ms) {
    const box = el('div', 'toast' + (kind ? ' ' + kind : ''));
    box.setAttribute('role', kind === 'error' ? 'alert' : 'status');
    box.append(el('span', 'toast-text', text));
    const close = button('×', 'toast-close', () => box.remove(), 'Cerrar');
    close.setAttribute('aria-label', 'Cerrar');
    box.append(close);
    $('toasts').append(box);
    setTimeout(() => box.remove(), ms || (kind === 'error' ? 9000 : 4000));
    return box;
  }

  let dialogOpen = null;

  // The page's own dialog. Resolves with true (or the input's value) or false.
  function dialog(opts) {
    if (dialogOpen) dialogOpen(false);
    return new Promise((resolve) => {
      const back = document.activeElement;
      const shade = el('div', 'modal-shade');
      const box = el('div', 'modal');
      box.setAttribute('role', 'dialog');
      box.setAttribute('aria-modal', 'true');
      const title = el('h2', 'modal-title', opts.title || 'Confirmar');
      title.id = 'modal-title';
      box.setAttribute('aria-labelledby', 'modal-title');
      box.append(title);
      const body = el('div', 'modal-body');
      if (typeof opts.content === 'string') body.append(el('p', '', opts.content));
      else if (opts.content) body.append(opts.content);
      let input = null;
      if (opts.input) {
        const row = el('label', 'modal-field');
        if (opts.input.prefix) row.append(el('span', 'modal-prefix', opts.input.prefix));
        input = el('input', 'input');
        input.type = 'text';
        input.spellcheck = false;
        input.autocomplete = 'off';
        input.placeholder = opts.input.placeholder || '';
        input.value = opts.input.value || '';
        row.append(input);
        body.append(row);
      }
      const error = el('p', 'modal-error');
      error.setAttribute('role', 'alert');
      body.append(error);
      box.append(body);
      const actions = el('div', 'modal-actions');
      const finish = (value) => {
        document.removeEventListener('keydown', onKey, true);
        shade.remove();
        dialogOpen = null;
        if (back && back.focus) back.focus();
        resolve(value);
      };
      const confirm = () => {
        if (input && opts.validate) {
          const problem = opts.validate(input.value);
          if (problem) {
            error.textContent = problem;
            input.focus();
            return;
          }
        }
        finish(input ? input.value : true);
      };
      const cancel = button('Cancelar', 'btn', () => finish(false));
      const ok = button(opts.action || 'Aceptar', opts.danger ? 'btn danger' : 'btn primary', confirm);
      actions.append(cancel, ok);
      box.append(actions);
      shade.append(box);
      document.body.append(shade);
      const onKey = (e) => {
        if (e.key === 'Escape') {
          e.preventDefault();
          e.stopPropagation();
          finish(false);
        } else if (e.key === 'Enter' && !e.isComposing) {
          const t = e.target;
          if (t && (t.tagName === 'TEXTAREA' || t.tagName === 'BUTTON')) return;
          e.preventDefault();
          confirm();
        }
      };
      document.addEventListener('keydown', onKey, true);
      shade.addEventListener('mousedown', (e) => {
        if (e.target === shade) finish(false);
      });
      dialogOpen = finish;
      (input || ok).focus();
      if (input) input.select();
    });
  }

  // ---------------------------------------------------------------- page state

  const GROUPS = [
    {id: 'rules', label: 'Configuración', sections: ['rules']},
    {id: 'scripts', label: 'Scripts del servidor', sections: ['scripts'], folder: 'scripts/', ext: '.lua'},
    {id: 'client', label: 'Scripts del cliente', sections: ['client'], folder: 'client/', ext: '.luau'},
    {id: 'ui', label: 'Interfaz', sections: ['ui']},
    {id: 'text', label: 'Textos', sections: ['text']},
    {id: 'server', label: 'Datos', sections: ['server']},
    {id: 'shared', label: 'Mundo y esquema', sections: ['shared', 'schema']},
    {id: 'base', label: 'Base', sections: ['base']},
    {id: 'other', label: 'Otros', sections: ['other']},
  ];
  const KNOWN = ['rules', 'scripts', 'server', 'client', 'ui', 'text', 'shared', 'schema'];

  const S = {
    hello: null,
    files: [],
    config: [],
    configByPath: new Map(),
    search: '',
    expanded: new Set(),
    collapsed: new Set(),
    view: {kind: 'home'},
    dirty: null, // a function saying whether the view has unsaved changes
    nav: 0,
  };

  function guessSection(path) {
    if (path === 'base.toml') return 'base';
    const first = path.split('/')[0];
    return path.includes('/') && KNOWN.includes(first) ? first : 'other';
  }

  // Every file the page knows, from "files" and "config" together, by path.
  function allFiles() {
    const byPath = new Map();
    for (const f of S.files) {
      const section = f.section || guessSection(f.path);
      byPath.set(f.path, {
        path: f.path,
        section,
        live: f.section ? !!f.live : section === 'rules',
        pending: !!f.pending,
        sha256: f.sha256 || '',
        config: null,
      });
    }
    for (const c of S.config) {
      let file = byPath.get(c.path);
      if (!file) {
        const section = guessSection(c.path);
        file = {path: c.path, section, live: section === 'rules', pending: !!c.pending, sha256: c.sha256 || ''};
        byPath.set(c.path, file);
      }
      file.config = c;
    }
    return [...byPath.values()].sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
  }

  function fileInfo(path) {
    return allFiles().find((f) => f.path === path) || {path, section: guessSection(path), live: guessSection(path) === 'rules'};
  }

  // Where a change goes.
  function destination(file) {
    const h = S.hello || {};
    if (h.draft) return {text: 'al borrador', cls: 'draft'};
    if (!h.running) return {text: 'a la base', cls: 'disk'};
    return file && file.live ? {text: 'en vivo', cls: 'live'} : {text: 'al reiniciar', cls: 'restart'};
  }

  function badge(file) {
    const d = destination(file);
    return el('span', 'badge ' + d.cls, d.text);
  }

  function appliedText(reply) {
    if (S.hello && S.hello.draft) return 'Guardado en el borrador (publicalo desde el juego, en Modo Estudio)';
    if (reply && reply.live) return 'Aplicado en vivo';
    if (reply && reply.pending) return 'Se aplica al reiniciar el servidor';
    return 'Guardado en la base';
  }

  async function loadLists() {
    const [files, config] = await Promise.allSettled([call('files'), call('config')]);
    if (files.status === 'fulfilled') S.files = files.value.files || [];
    else notice('No se pudo leer la lista de archivos: ' + files.reason.message, 'error');
    if (config.status === 'fulfilled') {
      S.config = config.value.config || [];
      S.configByPath = new Map(S.config.map((c) => [c.path, c]));
    } else {
      notice('No se pudo leer la configuración: ' + config.reason.message, 'error');
    }
    renderNav();
  }

  // ---------------------------------------------------------------- navigation

  function isDirty() {
    return !!(S.dirty && S.dirty());
  }

  // Opens a view after asking about unsaved changes; the view's builder gets a function that
  // says whether its navigation is still the current one.
  async function navigate(view, build) {
    if (isDirty()) {
      const go = await dialog({content: 'Tenés cambios sin guardar. ¿Los descartás?', action: 'Descartar', danger: true});
      if (!go) return false;
    }
    const mine = ++S.nav;
    S.dirty = null;
    S.view = view;
    closeDrawer();
    renderNav();
    const main = clear($('main'));
    main.scrollTop = 0;
    build(main, () => mine === S.nav);
    return true;
  }

  window.addEventListener('beforeunload', (e) => {
    if (isDirty()) {
      e.preventDefault();
      e.returnValue = '';
    }
  });

  function openFile(path) {
    const file = fileInfo(path);
    if (file.config && file.section === 'rules') return openConfig(path);
    return openEditor(path, false);
  }

  // ---------------------------------------------------------------- the navigator

  let searchTimer = 0;

  function matchingKeys(config, needle) {
    const out = [];
    for (const e of config.entries || []) {
      const hay = [e.table, e.key, e.doc_es, e.doc, e.comment].map((t) => (t || '').toLowerCase());
      if (hay.some((t) => t.includes(needle))) out.push(e);
    }
    return out;
  }

  function tableLabel(name) {
    return name ? name : '(raíz)';
  }

  function renderNav() {
    const tree = clear($('tree'));
    const needle = S.search.trim().toLowerCase();
    const files = allFiles();
    let shown = 0;
    for (const group of GROUPS) {
      const rows = [];
      for (const file of files) {
        if (!group.sections.includes(file.section)) continue;
        let keys = null;
        if (needle) {
          const byPath = file.path.toLowerCase().includes(needle);
          keys = file.config ? matchingKeys(file.config, needle) : [];
          if (!byPath && !keys.length) continue;
        }
        rows.push({file, keys});
      }
      if (!rows.length && (needle || !group.folder)) continue;
      shown += rows.length;
      const collapsed = !needle && S.collapsed.has(group.id);
      const head = el('div', 'group-head');
      const toggle = button('', 'group-toggle', () => {
        if (S.collapsed.has(group.id)) S.collapsed.delete(group.id);
        else S.collapsed.add(group.id);
        renderNav();
      });
      toggle.setAttribute('aria-expanded', String(!collapsed));
      toggle.append(el('span', 'tri' + (collapsed ? '' : ' open'), '▸'), el('span', 'group-label', group.label),
          el('span', 'count', rows.length));
      head.append(toggle);
      if (group.folder) {
        const add = button('+', 'icon-btn add', () => newFile(group), 'Nuevo archivo en ' + group.folder);
        add.setAttribute('aria-label', 'Nuevo archivo en ' + group.folder);
        head.append(add);
      }
      const box = el('div', 'group');
      box.append(head);
      if (!collapsed) {
        for (const row of rows) box.append(fileRow(row.file, row.keys, needle));
        if (!rows.length) box.append(el('div', 'tree-empty', 'Todavía no hay archivos acá.'));
      }
      tree.append(box);
    }
    if (!shown && !tree.firstChild) {
      tree.append(el('div', 'tree-empty', needle ? 'Nada coincide con la búsqueda.' : 'No hay archivos.'));
    } else if (!shown && needle) {
      clear(tree).append(el('div', 'tree-empty', 'Nada coincide con la búsqueda.'));
    }
    $('nav-history').classList.toggle('current', S.view.kind === 'history');
    $('nav-files').classList.toggle('current', S.view.kind !== 'history');
  }

  function fileRow(file, keys, needle) {
    const wrap = el('div', 'file');
    const row = el('div', 'file-row');
    const current = (S.view.kind === 'config' || S.view.kind === 'editor') && S.view.path === file.path;
    if (current) row.classList.add('current');
    const open = needle ? true : S.expanded.has(file.path);
    if (file.config) {
      const tri = button('▸', 'tri-btn' + (open ? ' open' : ''), () => {
        if (S.expanded.has(file.path)) S.expanded.delete(file.path);
        else S.expanded.add(file.path);
        renderNav();
      });
      tri.setAttribute('aria-label', open ? 'Cerrar' : 'Abrir');
      tri.setAttribute('aria-expanded', String(open));
      row.append(tri);
    } else {
      row.append(el('span', 'tri-space'));
    }
    const name = button('', 'file-name', () => navigateFile(file));
    name.title = file.path;
    const slash = file.path.lastIndexOf('/');
    if (slash > 0) name.append(el('span', 'dir', file.path.slice(0, slash + 1)));
    name.append(el('span', 'base', file.path.slice(slash + 1)));
    row.append(name);
    if (file.pending) {
      const dot = el('span', 'pending-dot');
      dot.title = 'Tiene un cambio pendiente: se aplica al reiniciar el servidor';
      row.append(dot);
    }
    row.append(badge(file));
    wrap.append(row);
    if (file.config && open) {
      const list = el('div', 'sub');
      if (needle && keys && keys.length) {
        for (const e of keys.slice(0, 60)) {
          list.append(button(tableLabel(e.table) + ' › ' + e.key, 'sub-row', () => openConfig(file.path, e.table, e.key, e.item || 0)));
        }
        if (keys.length > 60) list.append(el('div', 'sub-more', '… y ' + (keys.length - 60) + ' más'));
      } else {
        const counts = new Map();
        for (const t of file.config.tables || []) counts.set(t.name, 0);
        for (const e of file.config.entries || []) counts.set(e.table, (counts.get(e.table) || 0) + 1);
        if (!counts.has('') && counts.size === 0) counts.set('', 0);
        const names = [...counts.keys()].sort((a, b) => (a === '' ? -1 : b === '' ? 1 : 0));
        for (const t of names) {
          if (t === '' && counts.get(t) === 0 && names.length > 1) continue;
          const r = button('', 'sub-row', () => openConfig(file.path, t));
          r.append(el('span', '', tableLabel(t)), el('span', 'count', counts.get(t)));
          list.append(r);
        }
      }
      wrap.append(list);
    }
    return wrap;
  }

  function navigateFile(file) {
    if (file.config && file.section === 'rules') openConfig(file.path);
    else openEditor(file.path, false);
  }

  const PATH_OK = /^[A-Za-z0-9_.\-/]+$/;

  async function newFile(group) {
    const existing = new Set(allFiles().map((f) => f.path));
    const normal = (raw) => {
      let name = raw.trim().replace(/^\/+/, '');
      if (!name.startsWith(group.folder)) name = group.folder + name;
      return name;
    };
    const answer = await dialog({
      title: 'Nuevo archivo',
      content: 'El nombre del archivo dentro de ' + group.folder + ' (termina en ' + group.ext + ').',
      action: 'Crear',
      input: {prefix: group.folder, placeholder: 'nombre' + group.ext},
      validate: (raw) => {
        const name = normal(raw);
        if (!PATH_OK.test(name) || name.includes('..') || name.includes('//') || name.includes('\\')) {
          return 'Usá solo letras, números, _ - . y / (sin ..).';
        }
        if (!name.endsWith(group.ext)) return 'El archivo tiene que terminar en ' + group.ext + '.';
        const base = name.slice(name.lastIndexOf('/') + 1);
        if (base.length <= group.ext.length) return 'Falta el nombre del archivo.';
        if (existing.has(name)) return 'Ese archivo ya existe.';
        return '';
      },
    });
    if (answer === false) return;
    openEditor(normal(answer), true);
  }

  // ---------------------------------------------------------------- home

  function showHome() {
    return navigate({kind: 'home'}, (main) => {
      const box = el('section', 'home');
      const title = el('h1', 'home-title');
      title.append(diamond(), document.createTextNode('Bienvenido a Studio'));
      box.append(title);
      const keys = S.config.reduce((n, c) => n + (c.entries || []).length, 0);
      box.append(
          el('p', '', 'Elegí un archivo a la izquierda. Los archivos de configuración se abren en un formulario que explica cada valor' +
              (keys ? ' (hay ' + keys + ' claves en ' + S.config.length + ' archivos).' : '.')),
          el('p', '', 'Con Ctrl+K buscás por nombre de archivo, por clave o por lo que dice su explicación.'),
          el('p', '', 'En el editor, Ctrl+S guarda. La configuración y los scripts del servidor se aplican en vivo; lo demás, al reiniciar el servidor. Todo queda en el historial y se puede deshacer.'),
          el('p', '', 'El panel «Agente» le deja a Claude trabajar en los archivos del juego: pedile un cambio y mirá cómo lo hace.'));
      const h = S.hello || {};
      if (h.draft) box.append(el('p', 'home-note', 'Estás editando el borrador: los jugadores no ven nada hasta que lo publiques desde el juego.'));
      else if (!h.running) box.append(el('p', 'home-note', 'No hay servidor corriendo: los cambios se guardan en los archivos de la base.'));
      main.append(box);
    });
  }

  function diamond() {
    const ns = 'http://www.w3.org/2000/svg';
    const svg = document.createElementNS(ns, 'svg');
    svg.setAttribute('viewBox', '0 0 16 16');
    svg.setAttribute('class', 'diamond');
    svg.setAttribute('aria-hidden', 'true');
    for (const [d, cls] of [['M8 0.8 15.2 8 8 15.2 0.8 8Z', 'd-outer'], ['M8 3.6 12.4 8 8 12.4 3.6 8Z', 'd-inner']]) {
      const p = document.createElementNS(ns, 'path');
      p.setAttribute('d', d);
      p.setAttribute('class', cls);
      svg.append(p);
    }
    return svg;
  }

  // ---------------------------------------------------------------- TOML values

  // A one-line basic string decoded, or null when it is anything else.
  function decodeBasic(raw) {
    if (raw.length < 2 || raw[0] !== '"' || raw[raw.length - 1] !== '"' || raw.startsWith('"""')) return null;
    let out = '';
    for (let i = 1; i < raw.length - 1; i++) {
      const c = raw[i];
      if (c === '"') return null;
      if (c === '\n' || c === '\r') return null;
      if (c !== '\\') {
        out += c;
        continue;
      }
      const n = raw[++i];
      const simple = {b: '\b', t: '\t', n: '\n', f: '\f', r: '\r', '"': '"', '\\': '\\'};
      if (n in simple) {
        out += simple[n];
      } else if (n === 'u' || n === 'U') {
        const len = n === 'u' ? 4 : 8;
        const hex = raw.slice(i + 1, i + 1 + len);
        if (hex.length !== len || !/^[0-9A-Fa-f]+$/.test(hex) || i + len >= raw.length - 1 + 1) return null;
        const code = parseInt(hex, 16);
        if (code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return null;
        out += String.fromCodePoint(code);
        i += len;
      } else {
        return null;
      }
    }
    return out;
  }

  function encodeBasic(text) {
    let out = '"';
    for (const ch of text) {
      const c = ch.codePointAt(0);
      if (ch === '"') out += '\\"';
      else if (ch === '\\') out += '\\\\';
      else if (ch === '\n') out += '\\n';
      else if (ch === '\t') out += '\\t';
      else if (ch === '\r') out += '\\r';
      else if (ch === '\b') out += '\\b';
      else if (ch === '\f') out += '\\f';
      else if (c < 32 || c === 127) out += '\\u' + c.toString(16).toUpperCase().padStart(4, '0');
      else out += ch;
    }
    return out + '"';
  }

  const NUMBER = /^[+-]?\d[\d_]*(\.\d[\d_]*)?([eE][+-]?\d+)?$/;

  function fieldKind(raw) {
    if (raw === 'true' || raw === 'false') return 'bool';
    if (NUMBER.test(raw)) return 'number';
    if (!raw.includes('\n') && decodeBasic(raw) !== null) return 'string';
    if (raw.includes('\n') || raw.startsWith('[') || raw.startsWith('{') || raw.startsWith('"""') || raw.startsWith("'''")) return 'area';
    return 'raw';
  }

  // ---------------------------------------------------------------- the configuration form

  function openConfig(path, table, focusKey, focusItem) {
    const wholeFile = table === undefined || table === null;
    return navigate({kind: 'config', path, table: wholeFile ? null : table}, (main, current) => {
      const config = S.configByPath.get(path);
      if (!config) {
        main.append(el('p', 'error-line', 'No se pudo leer la configuración: ' + path));
        return;
      }
      const file = fileInfo(path);
      const rows = [];
      S.dirty = () => rows.some((r) => r.changed());
      const head = el('div', 'view-head');
      const title = el('h1', 'view-title', config.title_es || config.title || path);
      head.append(title, badge(file));
      const tools = el('div', 'view-tools');
      if (!wholeFile) tools.append(button('Mostrar todo el archivo', 'btn', () => openConfig(path)));
      tools.append(button('Ver archivo', 'btn', () => openEditor(path, false)));
      head.append(tools);
      main.append(head);
      main.append(el('div', 'path-line', wholeFile ? path : path + ' › ' + tableLabel(table)));
      if (config.error) main.append(el('p', 'error-line', config.error));
      if (wholeFile && config.head) main.append(authorNote(config.head));

      const entries = (config.entries || []).filter((e) => wholeFile || e.table === table);
      if (!entries.length) {
        main.append(el('p', 'empty', 'No hay claves para mostrar.'));
        return;
      }
      const tables = new Map((config.tables || []).map((t) => [t.name, t]));
      let lastGroup = null;
      const seenTable = new Set();
      let focusRow = null;
      for (const entry of entries) {
        const group = entry.table + '#' + (entry.item || 0);
        if (group !== lastGroup) {
          lastGroup = group;
          const t = tables.get(entry.table);
          const sub = el('h2', 'table-head', tableLabel(entry.table));
          if (t && t.array) sub.append(el('span', 'item-no', '#' + ((entry.item || 0) + 1)));
          main.append(sub);
          if (t && t.comment && !seenTable.has(entry.table)) main.append(authorNote(t.comment));
          seenTable.add(entry.table);
        }
        const row = configRow(config, entry, current);
        rows.push(row);
        main.append(row.node);
        if (focusKey && entry.key === focusKey && (focusItem === undefined || (entry.item || 0) === focusItem) && !focusRow) focusRow = row;
      }
      if (focusRow) {
        requestAnimationFrame(() => {
          focusRow.node.scrollIntoView({block: 'center'});
          focusRow.node.classList.add('flash');
          focusRow.focus();
        });
      }
    });
  }

  function authorNote(text) {
    const box = el('div', 'author');
    box.append(el('div', 'author-label', 'Del autor'), el('div', 'author-text', text));
    return box;
  }

  function grow(area, max) {
    area.style.height = 'auto';
    area.style.height = Math.min(area.scrollHeight + 2, max) + 'px';
  }

  function configRow(config, entry, current) {
    const node = el('div', 'entry');
    const top = el('div', 'entry-top');
    top.append(el('span', 'entry-key', entry.key));
    if (entry.type) top.append(el('span', 'tag', entry.type));
    top.append(el('span', 'tag', 'L' + entry.line));
    node.append(top);
    let saved = entry.value;
    const kind = fieldKind(saved);
    let field;
    let read;
    let load;
    const fieldBox = el('div', 'entry-field');
    if (kind === 'bool') {
      const label = el('label', 'check');
      field = el('input');
      field.type = 'checkbox';
      const word = el('span', '');
      label.append(field, word);
      load = (v) => {
        field.checked = v === 'true';
        word.textContent = field.checked ? 'activado' : 'desactivado';
      };
      read = () => (field.checked ? 'true' : 'false');
      field.addEventListener('change', () => {
        word.textContent = field.checked ? 'activado' : 'desactivado';
      });
      fieldBox.append(label);
    } else if (kind === 'area') {
      field = el('textarea', 'input area');
      field.spellcheck = false;
      field.rows = 2;
      load = (v) => {
        field.value = v;
        requestAnimationFrame(() => grow(field, 520));
      };
      read = () => field.value;
      field.addEventListener('input', () => grow(field, 520));
      fieldBox.append(field);
    } else {
      field = el('input', 'input' + (kind === 'number' ? ' number' : ''));
      field.type = 'text';
      field.spellcheck = false;
      if (kind === 'number') field.inputMode = 'decimal';
      load = (v) => {
        field.value = kind === 'string' ? decodeBasic(v) : v;
      };
      read = () => field.value;
      fieldBox.append(field);
    }
    field.setAttribute('aria-label', entry.key);
    load(saved);
    const toToml = () => {
      if (kind === 'bool') return read();
      if (kind === 'string') return encodeBasic(read());
      return read().trim();
    };
    const changed = () => toToml() !== saved && !(kind !== 'string' && kind !== 'bool' && read() === saved);
    const save = button('Guardar', 'btn primary small');
    const discard = button('Descartar', 'btn small');
    const status = el('span', 'entry-status');
    const error = el('div', 'entry-error');
    error.setAttribute('role', 'alert');
    const actions = el('div', 'entry-actions', '', save, discard, status);
    fieldBox.append(actions);
    node.append(fieldBox, error);
    const refresh = () => {
      const differs = changed();
      hidden(save, !differs);
      hidden(discard, !differs);
    };
    refresh();
    field.addEventListener('input', () => {
      error.textContent = '';
      status.textContent = '';
      refresh();
    });
    field.addEventListener('change', refresh);
    discard.addEventListener('click', () => {
      load(saved);
      error.textContent = '';
      refresh();
    });
    const doSave = async () => {
      error.textContent = '';
      let value = toToml();
      if (kind !== 'bool' && kind !== 'string') {
        if (!value) {
          error.textContent = 'El valor no puede quedar vacío.';
          return;
        }
        if (kind === 'number' && !NUMBER.test(value)) {
          error.textContent = 'Número inválido.';
          return;
        }
      }
      status.textContent = 'Guardando…';
      save.disabled = true;
      try {
        const live = S.configByPath.get(config.path) || config;
        const reply = await call('set', {
          path: config.path, table: entry.table || '', key: entry.key, item: entry.item || 0, value, sha256: live.sha256,
        });
        saved = value;
        entry.value = value;
        if (reply.sha256) live.sha256 = reply.sha256;
        if (current()) {
          status.textContent = appliedText(reply);
          refresh();
        }
        loadLists();
      } catch (e) {
        status.textContent = '';
        error.textContent = e.message;
      } finally {
        save.disabled = false;
      }
    };
    save.addEventListener('click', doSave);
    field.addEventListener('keydown', (e) => {
      if (e.key === 'Escape') {
        load(saved);
        refresh();
        e.preventDefault();
      } else if (e.key === 'Enter' && (kind !== 'area' || e.ctrlKey || e.metaKey)) {
        e.preventDefault();
        if (changed()) doSave();
      }
    });
    const explain = el('div', 'entry-doc');
    if (entry.doc_es) {
      explain.append(el('p', '', entry.doc_es));
    } else if (entry.doc) {
      const p = el('p', '');
      const en = el('span', 'tag en', 'EN');
      en.title = 'Sin traducción: texto en inglés';
      p.append(en, document.createTextNode(' ' + entry.doc));
      explain.append(p);
    }
    if (entry.comment) explain.append(authorNote(entry.comment));
    if (!entry.doc_es && !entry.doc && !entry.comment) explain.append(el('p', 'muted', 'Sin explicación todavía.'));
    node.append(explain);
    return {node, changed, focus: () => field.focus()};
  }

  // ---------------------------------------------------------------- colouring

  const LUAU_WORDS = new Set(('and or not if then else elseif end for in do while repeat until function local ' +
      'return break goto continue export type').split(' '));
  const LUAU_CONSTS = new Set(['true', 'false', 'nil', 'self']);

  // Each colourer takes one line and the state the line starts in, and gives the pieces
  // [class, text] and the state at its end. States are short texts, so equal states compare.
  function luauLine(line, state) {
    const out = [];
    let i = 0;
    const n = line.length;
    const push = (cls, text) => {
      if (text) out.push([cls, text]);
    };
    const closeLong = (level, cls) => {
      const close = ']' + '='.repeat(level) + ']';
      const at = line.indexOf(close, i);
      if (at < 0) {
        push(cls, line.slice(i));
        i = n;
        return false;
      }
      push(cls, line.slice(i, at + close.length));
      i = at + close.length;
      return true;
    };
    if (state) {
      const cls = state[0] === 'c' ? 'c' : 's';
      if (!closeLong(Number(state.slice(1)), cls)) return {out, state};
      state = '';
    }
    let plain = '';
    const flush = () => {
      if (plain) out.push(['', plain]);
      plain = '';
    };
    while (i < n) {
      const c = line[i];
      if (c === '-' && line[i + 1] === '-') {
        flush();
        const m = /^\[(=*)\[/.exec(line.slice(i + 2, i + 2 + 64));
        if (m) {
          push('c', line.slice(i, i + 2 + m[0].length));
          i += 2 + m[0].length;
          if (!closeLong(m[1].length, 'c')) return {out, state: 'c' + m[1].length};
          continue;
        }
        push('c', line.slice(i));
        return {out, state: ''};
      }
      if (c === '[' && (line[i + 1] === '[' || line[i + 1] === '=')) {
        const m = /^\[(=*)\[/.exec(line.slice(i, i + 64));
        if (m) {
          flush();
          push('s', m[0]);
          i += m[0].length;
          if (!closeLong(m[1].length, 's')) return {out, state: 's' + m[1].length};
          continue;
        }
      }
      if (c === '"' || c === "'" || c === '`') {
        flush();
        let j = i + 1;
        while (j < n && line[j] !== c) j += line[j] === '\\' ? 2 : 1;
        push('s', line.slice(i, Math.min(j + 1, n)));
        i = Math.min(j + 1, n);
        continue;
      }
      if (c >= '0' && c <= '9' || (c === '.' && line[i + 1] >= '0' && line[i + 1] <= '9')) {
        const prev = line[i - 1];
        if (!prev || !/[A-Za-z0-9_]/.test(prev)) {
          const m = /^(0[xX][0-9A-Fa-f_]+|0[bB][01_]+|(\d[\d_]*)?\.?\d[\d_]*([eE][+-]?\d+)?)/.exec(line.slice(i, i + 64));
          if (m && m[0]) {
            flush();
            push('n', m[0]);
            i += m[0].length;
            continue;
          }
        }
      }
      if (/[A-Za-z_]/.test(c)) {
        let j = i + 1;
        while (j < n && /[A-Za-z0-9_]/.test(line[j])) j++;
        const word = line.slice(i, j);
        let k = j;
        while (k < n && (line[k] === ' ' || line[k] === '\t')) k++;
        const dotted = line[i - 1] === '.' || line[i - 1] === ':';
        if (!dotted && LUAU_WORDS.has(word)) {
          flush();
          push('k', word);
        } else if (!dotted && LUAU_CONSTS.has(word)) {
          flush();
          push('b', word);
        } else if (line[k] === '(') {
          flush();
          push('f', word);
        } else {
          plain += word;
        }
        i = j;
        continue;
      }
      plain += c;
      i++;
    }
    flush();
    return {out, state: ''};
  }

  function tomlLine(line, state) {
    const out = [];
    let i = 0;
    const n = line.length;
    if (state) {
      const at = line.indexOf(state);
      if (at < 0) return {out: [['s', line]], state};
      out.push(['s', line.slice(0, at + 3)]);
      i = at + 3;
    }
    const trimmed = line.slice(i).trimStart();
    if (!state && trimmed.startsWith('[')) {
      const lead = line.length - trimmed.length;
      if (lead) out.push(['', line.slice(0, lead)]);
      const hash = trimmed.indexOf('#');
      const head = hash < 0 ? trimmed : trimmed.slice(0, hash);
      out.push(['h', head]);
      if (hash >= 0) out.push(['c', trimmed.slice(hash)]);
      return {out, state: ''};
    }
    let keyPart = !state;
    let plain = '';
    const flush = () => {
      if (plain) out.push(['', plain]);
      plain = '';
    };
    while (i < n) {
      const c = line[i];
      if (c === '#') {
        flush();
        out.push(['c', line.slice(i)]);
        return {out, state: ''};
      }
      if (keyPart) {
        const eq = line.indexOf('=', i);
        if (eq < 0) {
          plain += line.slice(i);
          break;
        }
        const keyText = line.slice(i, eq);
        const lead = keyText.length - keyText.trimStart().length;
        if (lead) plain += keyText.slice(0, lead);
        flush();
        out.push(['p', keyText.slice(lead)]);
        plain = '=';
        i = eq + 1;
        keyPart = false;
        continue;
      }
      if (line.startsWith('"""', i) || line.startsWith("'''", i)) {
        flush();
        const q = line.slice(i, i + 3);
        const at = line.indexOf(q, i + 3);
        if (at < 0) {
          out.push(['s', line.slice(i)]);
          return {out, state: q};
        }
        out.push(['s', line.slice(i, at + 3)]);
        i = at + 3;
        continue;
      }
      if (c === '"' || c === "'") {
        flush();
        let j = i + 1;
        while (j < n && line[j] !== c) j += c === '"' && line[j] === '\\' ? 2 : 1;
        out.push(['s', line.slice(i, Math.min(j + 1, n))]);
        i = Math.min(j + 1, n);
        continue;
      }
      const rest = line.slice(i, i + 40);
      const m = /^(\d{4}-\d{2}-\d{2}([T ]\d{2}:\d{2}(:\d{2})?(\.\d+)?(Z|[+-]\d{2}:\d{2})?)?|\d{2}:\d{2}:\d{2}(\.\d+)?)/.exec(rest) ||
          /^[+-]?(0x[0-9A-Fa-f_]+|0o[0-7_]+|0b[01_]+|inf|nan|\d[\d_]*(\.\d[\d_]*)?([eE][+-]?\d+)?)/.exec(rest);
      const prev = line[i - 1];
      if (m && m[0] && (!prev || !/[A-Za-z0-9_]/.test(prev))) {
        flush();
        out.push([m[0].includes('-') && m[0].length >= 8 || m[0].includes(':') ? 'd' : 'n', m[0]]);
        i += m[0].length;
        continue;
      }
      const w = /^(true|false)\b/.exec(rest);
      if (w && (!prev || !/[A-Za-z0-9_]/.test(prev))) {
        flush();
        out.push(['b', w[0]]);
        i += w[0].length;
        continue;
      }
      // In an inline table the next key follows a comma or an opening brace.
      if (c === ',' || c === '{') {
        plain += c;
        i++;
        const after = line.slice(i);
        const km = /^(\s*)([A-Za-z0-9_\-.]+)(\s*)=/.exec(line.slice(i));
        if (km) {
          plain += km[1];
          flush();
          out.push(['p', km[2]]);
          plain = km[3] + '=';
          i += km[0].length;
        }
        continue;
      }
      plain += c;
      i++;
    }
    flush();
    return {out, state: ''};
  }

  function jsonLine(line) {
    const out = [];
    const re = /("(?:[^"\\]|\\.)*"?)(\s*:)?|(-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?)|\b(true|false|null)\b/g;
    let last = 0;
    let m;
    while ((m = re.exec(line))) {
      if (m.index > last) out.push(['', line.slice(last, m.index)]);
      if (m[1] !== undefined) {
        out.push([m[2] ? 'p' : 's', m[1]]);
        if (m[2]) out.push(['', m[2]]);
      } else if (m[3] !== undefined) {
        out.push(['n', m[3]]);
      } else {
        out.push(['b', m[4]]);
      }
      last = re.lastIndex;
    }
    if (last < line.length) out.push(['', line.slice(last)]);
    return {out, state: ''};
  }

  function colourerFor(path) {
    if (/\.luau?$/.test(path)) return luauLine;
    if (path.endsWith('.toml')) return tomlLine;
    if (path.endsWith('.json')) return jsonLine;
    return null;
  }

  const MAX_COLOURED = 250000;

  // The coloured copy under the text area. Every line's pieces and starting state are kept;
  // only the lines that changed, and those after them whose starting state changed, are
  // coloured again, and only the lines in sight (with a margin) are in the page, one block
  // each, so that a keystroke costs the same in a long file as in a short one.
  class Colouring {
    constructor(pre, colourer) {
      this.pre = pre;
      this.colourer = colourer;
      this.lines = null;
      this.states = null; // the state each line starts in; one more for the end
      this.pieces = null;
      this.top = 0;
      this.height = 800;
      this.from = -1;
      this.to = -1;
    }

    lineNode(pieces) {
      const node = document.createElement('div');
      node.className = 'l';
      for (const [cls, text] of pieces) {
        if (!cls) {
          node.append(text);
        } else {
          const s = document.createElement('span');
          s.className = 't' + cls;
          s.textContent = text;
          node.append(s);
        }
      }
      return node;
    }

    // The part of the text in sight: pixels from its top, and the height.
    view(top, height) {
      this.top = top;
      this.height = height;
      if (this.lines) this.paint(false);
    }

    plain(text) {
      this.lines = null;
      this.states = null;
      this.pieces = null;
      this.from = this.to = -1;
      this.pre.style.paddingTop = '';
      this.pre.textContent = text + '\n';
    }

    draw(text) {
      if (!this.colourer || text.length > MAX_COLOURED) return this.plain(text);
      const lines = text.split('\n');
      if (!this.lines) {
        const states = [''];
        const pieces = [];
        for (let i = 0; i < lines.length; i++) {
          const got = this.colourer(lines[i], states[i]);
          states.push(got.state);
          pieces.push(got.out);
        }
        this.lines = lines;
        this.states = states;
        this.pieces = pieces;
        return this.paint(true);
      }
      const old = this.lines;
      let start = 0;
      const min = Math.min(old.length, lines.length);
      while (start < min && old[start] === lines[start]) start++;
      let endOld = old.length;
      let endNew = lines.length;
      while (endOld > start && endNew > start && old[endOld - 1] === lines[endNew - 1]) {
        endOld--;
        endNew--;
      }
      if (start === endNew && start === endOld) return;
      const states = this.states.slice(0, start + 1);
      const fresh = [];
      for (let i = start; i < endNew; i++) {
        const got = this.colourer(lines[i], states[i]);
        states.push(got.state);
        fresh.push(got.out);
      }
      // Lines after the change keep their pieces while they start in the state they did.
      const tailStates = this.states.slice(endOld + 1);
      const tail = this.pieces.slice(endOld);
      let j = 0;
      while (j < tail.length && states[states.length - 1] !== this.states[endOld + j]) {
        const got = this.colourer(lines[endNew + j], states[states.length - 1]);
        tail[j] = got.out;
        states.push(got.state);
        j++;
      }
      for (let k = j; k < tail.length; k++) states.push(tailStates[k]);
      this.lines = lines;
      this.states = states;
      this.pieces = this.pieces.slice(0, start).concat(fresh, tail);
      // With as many lines as before, only the blocks of the lines coloured again are replaced.
      if (endNew === endOld && this.paint(false, true)) {
        const to = Math.min(endNew + j, this.to);
        for (let i = Math.max(start, this.from); i < to; i++) {
          this.pre.replaceChild(this.lineNode(this.pieces[i]), this.pre.children[i - this.from]);
        }
        return;
      }
      this.paint(true);
    }

    // Draws the lines in sight again, unless they are the ones drawn already and nothing changed;
    // `asking` only tells whether they are (true) and draws nothing.
    paint(changed, asking) {
      const margin = 30;
      const from = Math.max(0, Math.floor((this.top - 10) / 20) - margin);
      const to = Math.min(this.lines.length, Math.ceil((this.top + this.height) / 20) + margin);
      if (asking) return from === this.from && to === this.to && this.pre.children.length === to - from;
      if (!changed && from === this.from && to === this.to) return;
      this.from = from;
      this.to = to;
      const frag = document.createDocumentFragment();
      for (let i = from; i < to; i++) frag.append(this.lineNode(this.pieces[i]));
      clear(this.pre).append(frag);
      this.pre.style.paddingTop = (10 + from * 20) + 'px';
    }
  }

  // ---------------------------------------------------------------- the file editor

  function openEditor(path, isNew) {
    return navigate({kind: 'editor', path}, (main, current) => {
      if (isNew) {
        buildEditor(main, path, {content: '', sha256: '', pending: false}, true, current);
        return;
      }
      const wait = el('p', 'loading', 'Leyendo ' + path + '…');
      main.append(wait);
      call('read', {path}).then((reply) => {
        if (!current()) return;
        wait.remove();
        buildEditor(main, path, reply, false, current);
      }, (e) => {
        if (!current()) return;
        wait.remove();
        main.append(el('p', 'error-line', 'No se pudo leer ' + path + ': ' + e.message));
        main.append(button('Reintentar', 'btn', () => {
          S.dirty = null;
          openEditor(path, false);
        }));
      });
    });
  }

  function buildEditor(main, path, read, isNew, current) {
    const file = fileInfo(path);
    let original = read.content || '';
    let sha = read.sha256 || '';
    let fresh = isNew;
    const bar = el('div', 'editor-bar');
    const name = el('span', 'editor-path', path);
    bar.append(name);
    const newBadge = el('span', 'badge new', 'nuevo');
    bar.append(newBadge);
    hidden(newBadge, !fresh);
    bar.append(badge(file));
    const pendingBadge = el('span', 'badge pending', 'cambio pendiente');
    hidden(pendingBadge, !read.pending);
    bar.append(pendingBadge);
    const status = el('span', 'editor-status');
    status.setAttribute('aria-live', 'polite');
    bar.append(status, el('span', 'grow'));
    const check = button('Revisar', 'btn small');
    const reload = button('Recargar', 'btn small');
    const del = button('Eliminar', 'btn small danger-ghost');
    const save = button('Guardar', 'btn small primary');
    save.title = 'Ctrl+S';
    bar.append(check, reload, del, save);
    const deletable = () => !fresh && (path.startsWith('scripts/') || path.startsWith('client/'));
    hidden(reload, fresh);
    hidden(del, !deletable());
    main.append(bar);

    const code = el('div', 'code');
    const gutter = el('div', 'gutter');
    gutter.setAttribute('aria-hidden', 'true');
    const numbers = el('pre', 'numbers');
    const marks = el('div', 'marks');
    gutter.append(numbers, marks);
    const stack = el('div', 'stack');
    const pre = el('pre', 'hl');
    pre.setAttribute('aria-hidden', 'true');
    const area = el('textarea', 'src');
    area.spellcheck = false;
    area.wrap = 'off';
    area.setAttribute('autocapitalize', 'off');
    area.setAttribute('autocomplete', 'off');
    area.setAttribute('aria-label', path);
    area.rows = 1;
    area.cols = 1;
    area.value = original;
    stack.append(pre, area);
    code.append(gutter, stack);
    main.append(code);
    const problems = el('div', 'problems');
    hidden(problems, true);
    main.append(problems);

    const colouring = new Colouring(pre, colourerFor(path));
    let lineCount = 0;
    let pendingFrame = 0;
    let problemLines = new Set();
    // The line numbers in sight, with the same margin as the coloured copy.
    let numbersFrom = -1;
    let numbersTo = -1;
    const drawNumbers = (lines, force) => {
      const from = Math.max(0, Math.floor((colouring.top - 10) / 20) - 30);
      const to = Math.min(lines, Math.ceil((colouring.top + colouring.height) / 20) + 30);
      if (!force && lines === lineCount && from === numbersFrom && to === numbersTo) return;
      const width = Math.max(3, String(lines).length);
      if (lines !== lineCount) {
        gutter.style.width = (width + 2) + 'ch';
        gutter.style.height = (lines * 20 + 20) + 'px';
      }
      lineCount = lines;
      numbersFrom = from;
      numbersTo = to;
      let text = '';
      for (let i = from + 1; i <= to; i++) text += String(i).padStart(width) + '\n';
      numbers.textContent = text;
      numbers.style.paddingTop = (10 + from * 20) + 'px';
    };
    const drawMarks = () => {
      clear(marks);
      for (const line of problemLines) {
        const m = el('div', 'mark');
        m.style.top = ((line - 1) * 20 + 12) + 'px';
        marks.append(m);
      }
    };
    // The text's box is sized from its longest line and its line count, so that the browser
    // never measures the whole copy to size it; lines out of sight are then skipped.
    let boxWidth = -1;
    let boxHeight = -1;
    const sizeBox = (text) => {
      let longest = 0;
      let lines = 1;
      let start = 0;
      for (let at = text.indexOf('\n'); ; at = text.indexOf('\n', start)) {
        const end = at < 0 ? text.length : at;
        let width = end - start;
        if (width > longest) {
          for (let i = text.indexOf('\t', start); i >= 0 && i < end; i = text.indexOf('\t', i + 1)) width += 3;
          longest = Math.max(longest, width);
        }
        if (at < 0) break;
        lines++;
        start = at + 1;
      }
      if (longest !== boxWidth) {
        boxWidth = longest;
        stack.style.width = 'calc(' + (longest + 2) + 'ch + 28px)';
      }
      if (lines !== boxHeight) {
        boxHeight = lines;
        stack.style.height = (lines * 20 + 20) + 'px';
      }
      return lines;
    };
    code.addEventListener('scroll', () => {
      colouring.view(code.scrollTop, code.clientHeight);
      if (lineCount) drawNumbers(lineCount, false);
    }, {passive: true});
    colouring.view(0, code.clientHeight || 800);
    const redraw = () => {
      pendingFrame = 0;
      const text = area.value;
      const lines = sizeBox(text);
      colouring.draw(text);
      drawNumbers(lines, false);
    };
    const schedule = () => {
      if (!pendingFrame) pendingFrame = requestAnimationFrame(redraw);
    };
    redraw();

    const dirty = () => area.value !== original;
    S.dirty = dirty;
    const showStatus = () => {
      if (dirty()) status.textContent = '● sin guardar';
      else if (fresh && !area.value) status.textContent = 'Archivo nuevo vacío';
      else status.textContent = '';
      status.classList.toggle('unsaved', dirty());
    };
    showStatus();
    area.addEventListener('input', () => {
      schedule();
      showStatus();
    });

    const showProblems = (list, failure) => {
      clear(problems);
      hidden(problems, false);
      problemLines = new Set();
      if (failure) {
        problems.append(el('div', 'problems-head error', 'Error'), el('div', 'problem', failure));
        drawMarks();
        return;
      }
      if (!list.length) {
        problems.append(el('div', 'problems-head ok', 'Sin problemas.'));
        drawMarks();
        return;
      }
      problems.append(el('div', 'problems-head warn', list.length + (list.length === 1 ? ' problema' : ' problemas')));
      for (const p of list) {
        if (p.line > 0) problemLines.add(p.line);
        const row = button('', 'problem');
        row.append(el('span', 'problem-where', p.line > 0 ? 'Línea ' + p.line : 'Archivo'), el('span', '', p.message));
        row.addEventListener('click', () => selectLine(p.line));
        problems.append(row);
      }
      drawMarks();
    };

    const selectLine = (line) => {
      if (!(line > 0)) return;
      const lines = area.value.split('\n');
      let start = 0;
      for (let i = 0; i < line - 1 && i < lines.length; i++) start += lines[i].length + 1;
      const end = start + (lines[line - 1] || '').length;
      area.focus();
      area.setSelectionRange(start, end);
      code.scrollTop = Math.max(0, (line - 1) * 20 - code.clientHeight / 2);
    };

    const doSave = async () => {
      status.textContent = 'Guardando…';
      save.disabled = true;
      const content = area.value;
      try {
        const reply = await call('write', {path, content, sha256: sha});
        sha = reply.sha256 || sha;
        original = content;
        const was = fresh;
        fresh = false;
        if (!current()) return;
        hidden(newBadge, true);
        hidden(reload, false);
        hidden(del, !deletable());
        hidden(pendingBadge, !reply.pending);
        status.textContent = appliedText(reply);
        status.classList.remove('unsaved');
        if (reply.pending && !reply.live && !(S.hello && S.hello.draft)) {
          notice(path + ': ' + 'Se aplica al reiniciar el servidor');
        }
        if (was || reply.pending) loadLists();
      } catch (e) {
        if (!current()) return;
        status.textContent = 'No se guardó';
        showProblems([], e.message);
        notice('No se guardó ' + path + ': ' + e.message, 'error');
      } finally {
        save.disabled = false;
      }
    };
    save.addEventListener('click', doSave);
    check.addEventListener('click', async () => {
      check.disabled = true;
      try {
        const reply = await call('check', {path, content: area.value});
        if (current()) showProblems(reply.problems || []);
      } catch (e) {
        if (current()) showProblems([], e.message);
      } finally {
        check.disabled = false;
      }
    });
    reload.addEventListener('click', async () => {
      if (dirty() && !(await dialog({content: 'Se pierden los cambios sin guardar de este archivo. ¿Recargar?', action: 'Recargar', danger: true}))) return;
      S.dirty = null;
      openEditor(path, false);
    });
    del.addEventListener('click', async () => {
      const sure = await dialog({content: '¿Eliminar ' + path + '? Queda en el historial y se puede deshacer.', action: 'Eliminar', danger: true});
      if (!sure) return;
      try {
        await call('delete', {path, sha256: sha});
        notice('Eliminado ' + path);
        S.dirty = null;
        await loadLists();
        // The author may have gone elsewhere while the lists came back: that view stays.
        if (current()) showHome();
      } catch (e) {
        notice(e.message, 'error');
      }
    });

    area.addEventListener('keydown', (e) => {
      if ((e.ctrlKey || e.metaKey) && (e.key === 's' || e.key === 'S')) {
        e.preventDefault();
        doSave();
        return;
      }
      if (e.key === 'Tab' && !e.ctrlKey && !e.altKey && !e.metaKey) {
        e.preventDefault();
        indent(area, e.shiftKey);
        schedule();
        showStatus();
        return;
      }
      if (e.key === 'Enter' && !e.ctrlKey && !e.metaKey && !e.altKey && !e.shiftKey && !e.isComposing) {
        const at = area.selectionStart;
        const lineStart = area.value.lastIndexOf('\n', at - 1) + 1;
        const lead = /^[ \t]*/.exec(area.value.slice(lineStart, at))[0];
        if (lead) {
          e.preventDefault();
          replaceSelection(area, '\n' + lead);
          schedule();
          showStatus();
        }
      }
    });
    area.focus({preventScroll: true});
    area.setSelectionRange(0, 0);
  }

  // Replaces the selection so that the browser's own undo keeps working.
  function replaceSelection(area, text) {
    if (!document.execCommand('insertText', false, text)) {
      area.setRangeText(text, area.selectionStart, area.selectionEnd, 'end');
    }
  }

  function indent(area, out) {
    const value = area.value;
    const from = area.selectionStart;
    const to = area.selectionEnd;
    const multi = value.slice(from, to).includes('\n');
    if (!out && !multi) {
      replaceSelection(area, '  ');
      return;
    }
    const first = value.lastIndexOf('\n', from - 1) + 1;
    const lastEnd = to > from && value[to - 1] === '\n' ? to - 1 : to;
    const endLine = value.indexOf('\n', lastEnd);
    const last = endLine < 0 ? value.length : endLine;
    const lines = value.slice(first, last).split('\n');
    let removedFirst = 0;
    const changed = lines.map((line, i) => {
      if (!out) return '  ' + line;
      const m = /^( {1,2}|\t)/.exec(line);
      const cut = m ? m[0].length : 0;
      if (i === 0) removedFirst = cut;
      return line.slice(cut);
    });
    const text = changed.join('\n');
    area.setSelectionRange(first, last);
    replaceSelection(area, text);
    const startShift = out ? -Math.min(removedFirst, from - first) : 2;
    area.setSelectionRange(Math.max(first, from + startShift), first + text.length);
  }

  // ---------------------------------------------------------------- the history

  const ACTIONS = {write: 'edición', set: 'valor', revert: 'deshacer', delete: 'borrado', create: 'archivo nuevo', agent: 'agente'};

  function when(time) {
    let date;
    if (typeof time === 'number') date = new Date(time < 1e12 ? time * 1000 : time);
    else date = new Date(time);
    if (isNaN(date.getTime())) return String(time || '');
    return date.toLocaleString('es-AR', {dateStyle: 'short', timeStyle: 'medium'});
  }

  function showHistory() {
    return navigate({kind: 'history'}, (main, current) => {
      const head = el('div', 'view-head');
      head.append(el('h1', 'view-title', 'Historial de cambios'));
      const tools = el('div', 'view-tools');
      tools.append(button('Actualizar', 'btn', () => fill()));
      head.append(tools);
      main.append(head, el('p', 'muted', 'Lo más nuevo primero. «Deshacer» devuelve el archivo a como estaba antes de ese cambio.'));
      const body = el('div', 'history');
      main.append(body);
      const fill = async () => {
        clear(body).append(el('p', 'loading', 'Cargando…'));
        try {
          const reply = await call('history');
          if (!current()) return;
          clear(body);
          const changes = reply.changes || [];
          if (!changes.length) {
            body.append(el('p', 'empty', 'Todavía no hay cambios.'));
            return;
          }
          const table = el('table', 'table');
          const headRow = el('tr');
          for (const h of ['Cuándo', 'Quién', 'Archivo', 'Acción', '']) headRow.append(el('th', '', h));
          table.append(el('thead', '', '', headRow));
          const tbody = el('tbody');
          for (const c of changes) {
            const tr = el('tr');
            const link = c.path ? button(c.path, 'link', () => openFile(c.path)) : el('span', 'muted', '—');
            tr.append(el('td', 'nowrap', when(c.time)), el('td', '', c.who || ''), el('td', '', '', link),
                el('td', '', '', el('span', 'tag', ACTIONS[c.action] || c.action || '')));
            const undo = button('Deshacer', 'btn small', () => revert(c, fill));
            tr.append(el('td', 'right', '', undo));
            tbody.append(tr);
          }
          table.append(tbody);
          body.append(el('div', 'table-wrap', '', table));
        } catch (e) {
          if (!current()) return;
          clear(body).append(el('p', 'error-line', e.message));
        }
      };
      fill();
    });
  }

  async function revert(change, again) {
    const sure = await dialog({
      content: '¿Deshacer el cambio de ' + (change.path || 'este archivo') + ' (' + when(change.time) + ')?',
      action: 'Deshacer',
    });
    if (!sure) return;
    try {
      const reply = await call('revert', {id: change.id});
      notice(appliedText(reply) + ': ' + (change.path || ''));
      await loadLists();
      again();
    } catch (e) {
      notice(e.message, 'error');
    }
  }

  // ---------------------------------------------------------------- drawer, search, header

  function closeDrawer() {
    document.body.classList.remove('drawer');
    $('menu').setAttribute('aria-expanded', 'false');
  }

  function wireShell() {
    $('menu').addEventListener('click', () => {
      const open = !document.body.classList.contains('drawer');
      document.body.classList.toggle('drawer', open);
      $('menu').setAttribute('aria-expanded', String(open));
    });
    $('shade').addEventListener('click', closeDrawer);
    const search = $('search');
    search.addEventListener('input', () => {
      clearTimeout(searchTimer);
      searchTimer = setTimeout(() => {
        S.search = search.value;
        renderNav();
      }, 120);
    });
    search.addEventListener('keydown', (e) => {
      if (e.key === 'Escape') {
        search.value = '';
        clearTimeout(searchTimer);
        S.search = '';
        renderNav();
      }
    });
    document.addEventListener('keydown', (e) => {
      if ((e.ctrlKey || e.metaKey) && (e.key === 'k' || e.key === 'K') && !dialogOpen) {
        e.preventDefault();
        if (window.innerWidth < 860) document.body.classList.add('drawer');
        search.focus();
        search.select();
      }
    });
    $('nav-files').addEventListener('click', () => {
      if (S.view.kind === 'history') showHome();
    });
    $('nav-history').addEventListener('click', () => showHistory());
    $('nav-refresh').addEventListener('click', async () => {
      await loadLists();
      notice('Lista actualizada.', '', 1800);
    });
  }

  function fillChips(h) {
    const chips = clear($('chips'));
    const add = (label, value) => {
      if (!value) return;
      const chip = el('span', 'chip');
      chip.append(el('span', 'chip-label', label), el('span', 'chip-value', value));
      chip.title = label + ': ' + value;
      chips.append(chip);
    };
    const base = [h.name || h.base, h.version].filter(Boolean).join(' ');
    add('Base', base);
    add('Servidor', h.running ? h.server : 'sin servidor (archivos en disco)');
    add('GM', h.who);
    add('Motor', h.engine);
    document.title = 'Studio · ' + (h.server || h.name || h.base || 'Tarvik');
  }

  // ---------------------------------------------------------------- the assistant panel

  const TOKEN_PREFIX = 'sk-ant-';
  const STARTERS = [
    'Explicame cómo funciona el combate de esta base',
    'Duplicá la experiencia que dan las criaturas',
    'Agregá un comando /saludo que salude a todos',
  ];
  const OPEN_STORE = 'studio.agent.open';
  const WIDTH_STORE = 'studio.agent.w';

  const A = {
    status: null,
    seq: 0,
    running: false,
    gen: 0,
    abort: null,
    tokenForm: false,
    chat: null, // the chat's parts, built once
    messages: 0,
    refreshTimer: 0,
    synced: new Set(),
    open: false,
  };

  function store(name, value) {
    try {
      localStorage.setItem(name, value);
    } catch (e) {
      // preferences are a convenience
    }
  }

  function stored(name) {
    try {
      return localStorage.getItem(name);
    } catch (e) {
      return null;
    }
  }

  async function loadStatus() {
    try {
      const got = await request('GET', '/api/agent');
      if (got && got.ok === false) throw new Error(got.error || 'Error desconocido');
      A.status = got;
    } catch (e) {
      notice('No se pudo consultar al agente: ' + e.message, 'error');
      A.status = {claude: false, auth: 'none'};
    }
    drawPanel();
  }

  function stopPolling() {
    A.gen++;
    if (A.abort) A.abort.abort();
    A.abort = null;
  }

  function panelHead(badgeText, badgeCls, showNew) {
    const head = el('div', 'agent-head');
    const title = el('div', 'agent-title');
    title.append(el('span', '', 'Agente Claude'));
    head.append(title);
    const state = el('span', 'badge ' + (badgeCls || ''), badgeText);
    state.id = 'agent-state';
    head.append(state, el('span', 'grow'));
    if (showNew) head.append(button('Nueva conversación', 'btn small', newConversation));
    const close = button('×', 'icon-btn', () => setPanelOpen(false), 'Cerrar el panel');
    close.setAttribute('aria-label', 'Cerrar el panel');
    head.append(close);
    return head;
  }

  function steps(items) {
    const list = el('ol', 'steps');
    for (const item of items) {
      const li = el('li');
      for (const part of item) li.append(typeof part === 'string' ? document.createTextNode(part) : part);
      list.append(li);
    }
    return list;
  }

  function drawPanel() {
    const panel = $('agent');
    stopPolling();
    clear(panel);
    const st = A.status;
    if (!st) {
      panel.append(panelHead('…', ''), el('p', 'agent-wait', 'Consultando al agente…'));
      return;
    }
    if (!st.claude) {
      panel.append(panelHead('sin Claude', 'off'));
      const guide = el('div', 'guide');
      guide.append(el('h2', '', 'Falta instalar Claude Code'),
          el('p', '', 'El agente usa Claude Code, un programa que trabaja sobre los archivos del juego. No lo encontramos en esta computadora.'),
          steps([
            ['Si no tenés Node.js, instalalo desde su página (la versión LTS alcanza).'],
            ['Abrí una terminal y corré:', el('code', 'cmd', 'npm install -g @anthropic-ai/claude-code')],
            ['Volvé acá y tocá «Reintentar».'],
          ]),
          button('Reintentar', 'btn primary', () => {
            A.status = null;
            drawPanel();
            loadStatus();
          }));
      panel.append(guide);
      return;
    }
    if (st.auth === 'none' || A.tokenForm) {
      panel.append(panelHead('sin conectar', 'off'));
      const guide = el('div', 'guide');
      const field = el('input', 'input');
      field.type = 'password';
      field.autocomplete = 'off';
      field.spellcheck = false;
      field.placeholder = TOKEN_PREFIX + 'oat01-…';
      field.setAttribute('aria-label', 'Token de Claude');
      const connect = button('Conectar', 'btn primary', async () => {
        const token = field.value.trim();
        if (!token) {
          notice('Pegá el token primero.', 'error');
          return;
        }
        connect.disabled = true;
        try {
          const got = await request('POST', '/api/agent/token', {token});
          if (!got || got.ok === false || got.error) {
            notice((got && got.error) || 'No se pudo guardar el token', 'error');
            return;
          }
          field.value = '';
          A.tokenForm = false;
          notice('Token guardado en esta computadora.');
          loadStatus();
        } catch (e) {
          notice(e.message || 'No se pudo guardar el token', 'error');
        } finally {
          connect.disabled = false;
        }
      });
      field.addEventListener('keydown', (e) => {
        if (e.key === 'Enter') connect.click();
      });
      guide.append(el('h2', '', 'Conectá tu cuenta de Claude'),
          el('p', '', 'Claude Code está instalado. Falta decirle con qué cuenta trabajar.'),
          steps([
            ['En una terminal corré:', el('code', 'cmd', 'claude setup-token')],
            ['Seguí el inicio de sesión que se abre en el navegador.'],
            ['Copiá el token que te muestra (empieza con ', el('code', '', TOKEN_PREFIX), ') y pegalo acá.'],
          ]));
      const row = el('div', 'token-row');
      row.append(field, connect);
      guide.append(row, el('p', 'muted small', 'El token se guarda solo en esta computadora y nunca se envía al servidor del juego.'));
      if (st.auth === 'login') {
        guide.append(button('Volver al chat', 'btn', () => {
          A.tokenForm = false;
          drawPanel();
        }));
      }
      panel.append(guide);
      setTimeout(() => field.focus(), 0);
      return;
    }
    A.running = !!st.running;
    panel.append(panelHead(A.running ? 'trabajando' : 'listo', A.running ? 'busy' : 'ok', true));
    const note = el('div', 'agent-note');
    if (st.auth === 'login') {
      note.append(document.createTextNode('Usa la sesión de Claude de esta computadora. '),
          button('Usar un token', 'link', () => {
            A.tokenForm = true;
            drawPanel();
          }));
    } else {
      note.append(document.createTextNode('Conectado con token' + (st.version ? ' (Claude Code ' + st.version + ')' : '') + '. '),
          button('Quitar token', 'link', async () => {
            try {
              const got = await request('POST', '/api/agent/token', {token: ''});
              if (got && (got.ok === false || got.error)) notice(got.error || 'No se pudo guardar el token', 'error');
            } catch (e) {
              notice(e.message, 'error');
            }
            loadStatus();
          }));
    }
    panel.append(note);
    if (!A.chat) A.chat = buildChat();
    panel.append(A.chat.root);
    showRunning();
    if (A.open) poll();
  }

  function buildChat() {
    const root = el('div', 'chat');
    const list = el('div', 'messages');
    list.setAttribute('role', 'log');
    list.setAttribute('aria-live', 'polite');
    const starters = el('div', 'starters');
    starters.append(el('p', 'muted', 'Probá con algo así:'));
    for (const text of STARTERS) {
      starters.append(button(text, 'starter', () => {
        input.value = text;
        input.focus();
        growInput();
      }));
    }
    list.append(starters);
    const working = el('div', 'working', 'Claude está trabajando…');
    const composer = el('div', 'composer');
    const input = el('textarea', 'input composer-input');
    input.rows = 1;
    input.placeholder = 'Pedile algo al agente…';
    input.setAttribute('aria-label', 'Mensaje para el agente');
    const send = button('Enviar', 'btn primary', () => sendMessage());
    const stop = button('Detener', 'btn danger', async () => {
      try {
        const got = await request('POST', '/api/agent/stop', {});
        if (got && got.ok === false) notice(got.error || 'No se pudo detener', 'error');
      } catch (e) {
        notice(e.message, 'error');
      }
    });
    const growInput = () => {
      input.style.height = 'auto';
      input.style.height = Math.min(input.scrollHeight, 160) + 'px';
    };
    input.addEventListener('input', growInput);
    input.addEventListener('keydown', (e) => {
      if (e.key === 'Enter' && !e.shiftKey && !e.isComposing) {
        e.preventDefault();
        sendMessage();
      }
    });
    const buttons = el('div', 'composer-buttons');
    buttons.append(stop, send);
    composer.append(input, buttons);
    root.append(list, working, composer);
    return {root, list, starters, working, input, send, stop, growInput};
  }

  function showRunning() {
    const c = A.chat;
    if (!c) return;
    hidden(c.working, !A.running);
    hidden(c.stop, !A.running);
    c.send.disabled = A.running;
    const state = $('agent-state');
    if (state) {
      state.textContent = A.running ? 'trabajando' : 'listo';
      state.className = 'badge ' + (A.running ? 'busy' : 'ok');
    }
  }

  async function sendMessage() {
    const c = A.chat;
    const text = c.input.value.trim();
    if (!text || A.running) return;
    try {
      const got = await request('POST', '/api/agent/message', {text});
      if (!got || got.ok === false || got.error) {
        notice((got && got.error) || 'El agente no aceptó el mensaje', 'error');
        return;
      }
      c.input.value = '';
      c.growInput();
      A.running = true;
      showRunning();
    } catch (e) {
      notice(e.message || 'El agente no aceptó el mensaje', 'error');
    }
  }

  async function poll() {
    stopPolling();
    const gen = A.gen;
    const abort = new AbortController();
    A.abort = abort;
    while (gen === A.gen && A.open) {
      const began = performance.now();
      let got;
      try {
        got = await request('GET', '/api/agent/events?after=' + A.seq, undefined, abort.signal);
        if (!got || !Array.isArray(got.events)) throw new Error('Error desconocido');
      } catch (e) {
        if (gen !== A.gen || (e && e.name === 'AbortError')) return;
        await sleep(3000);
        continue;
      }
      if (gen !== A.gen) return;
      for (const event of got.events) {
        if (event.seq > A.seq) {
          drawEvent(event);
          A.seq = event.seq;
        }
      }
      const was = A.running;
      A.running = !!got.running;
      showRunning();
      if (was && !A.running) scheduleRefresh();
      if (!got.events.length && performance.now() - began < 300) await sleep(1000);
    }
  }

  const TOOL_ICONS = {Edit: '✎', Write: '✎', MultiEdit: '✎', Read: '▤', Glob: '⌕', Grep: '⌕'};
  // Judged by the text alone; "no se sube" is the driver's own word for a file it never sends.
  const BAD_SYNC = /error|fall|rechaz|no se pudo|no se sube|conflicto/i;

  function pathLink(path) {
    const b = button(path, 'link path', () => openFile(path));
    b.title = 'Abrir ' + path;
    return b;
  }

  function drawEvent(event) {
    const c = A.chat;
    const list = c.list;
    const nearBottom = list.scrollHeight - list.scrollTop - list.clientHeight < 60;
    let node;
    const text = event.text || '';
    switch (event.kind) {
      case 'user':
        node = el('div', 'msg user', text);
        break;
      case 'assistant':
        node = el('div', 'msg bot');
        node.append(markdown(text));
        break;
      case 'tool': {
        node = el('div', 'line tool');
        node.append(el('span', 'icon', TOOL_ICONS[event.tool] || '⚙'), el('span', 'tool-name', event.tool || 'herramienta'));
        if (event.path) node.append(pathLink(event.path));
        else if (text) node.append(el('span', 'muted', text));
        break;
      }
      case 'sync': {
        const bad = BAD_SYNC.test(text);
        node = el('div', 'line sync' + (bad ? ' bad' : ''));
        node.append(el('span', 'icon', bad ? '✗ ' : '↑ '), el('span', '', text));
        if (event.path && !text.includes(event.path)) node.append(pathLink(event.path));
        if (event.path) A.synced.add(event.path);
        scheduleRefresh();
        break;
      }
      case 'result':
        node = el('div', 'line result', text || 'Listo');
        break;
      case 'error':
        node = el('div', 'line error', text || 'Error');
        node.setAttribute('role', 'alert');
        break;
      default:
        node = el('div', 'line status', text);
    }
    list.append(node);
    A.messages++;
    hidden(c.starters, true);
    if (nearBottom) list.scrollTop = list.scrollHeight;
  }

  // The assistant's small Markdown: fenced code, paragraphs, list items, headings as bold
  // lines, and inside lines code spans and bold text. Everything becomes elements and text.
  function markdown(source) {
    const out = document.createDocumentFragment();
    const lines = source.replace(/\r\n?/g, '\n').split('\n');
    let para = null;
    let list = null;
    const endPara = () => {
      para = null;
    };
    const endList = () => {
      list = null;
    };
    for (let i = 0; i < lines.length; i++) {
      const line = lines[i];
      if (/^\s*```/.test(line)) {
        endPara();
        endList();
        const code = [];
        i++;
        while (i < lines.length && !/^\s*```/.test(lines[i])) code.push(lines[i++]);
        out.append(el('pre', 'md-code', code.join('\n')));
        continue;
      }
      if (!line.trim()) {
        endPara();
        endList();
        continue;
      }
      const heading = /^\s*#{1,6}\s+(.*)$/.exec(line);
      if (heading) {
        endPara();
        endList();
        const h = el('div', 'md-h');
        const strong = el('strong');
        inline(strong, heading[1]);
        h.append(strong);
        out.append(h);
        continue;
      }
      const item = /^\s*(?:([-*•])|(\d+)[.)])\s+(.*)$/.exec(line);
      if (item) {
        endPara();
        const ordered = !!item[2];
        if (!list || list.ordered !== ordered) {
          list = {ordered, node: el(ordered ? 'ol' : 'ul', 'md-list')};
          if (ordered && item[2] !== '1') list.node.start = Number(item[2]);
          out.append(list.node);
        }
        const li = el('li');
        inline(li, item[3]);
        list.node.append(li);
        continue;
      }
      endList();
      if (!para) {
        para = el('p', 'md-p');
        out.append(para);
      } else {
        para.append(document.createElement('br'));
      }
      inline(para, line);
    }
    return out;
  }

  function inline(into, text) {
    const re = /`([^`]+)`|\*\*([^*]+)\*\*/g;
    let last = 0;
    let m;
    while ((m = re.exec(text))) {
      if (m.index > last) into.append(document.createTextNode(text.slice(last, m.index)));
      into.append(m[1] !== undefined ? el('code', 'md-inline', m[1]) : el('strong', '', m[2]));
      last = re.lastIndex;
    }
    if (last < text.length) into.append(document.createTextNode(text.slice(last)));
  }

  // After the assistant uploads, the lists are read again; the open file is reopened when the
  // assistant changed it and the editor holds nothing unsaved.
  function scheduleRefresh() {
    clearTimeout(A.refreshTimer);
    A.refreshTimer = setTimeout(async () => {
      const synced = A.synced;
      A.synced = new Set();
      await loadLists();
      if (S.view.kind === 'editor' && synced.has(S.view.path) && !isDirty()) openEditor(S.view.path, false);
      else if (S.view.kind === 'config' && synced.has(S.view.path) && !isDirty()) openConfig(S.view.path, S.view.table);
    }, 700);
  }

  async function newConversation() {
    if (A.messages > 0) {
      const sure = await dialog({content: 'Se borra la conversación actual y se empieza una nueva.', action: 'Nueva conversación', danger: true});
      if (!sure) return;
    }
    try {
      const got = await request('POST', '/api/agent/reset', {});
      if (!got || got.ok === false || got.error) {
        notice((got && got.error) || 'No se pudo empezar de nuevo', 'error');
        return;
      }
    } catch (e) {
      notice(e.message, 'error');
      return;
    }
    const c = A.chat;
    if (c) {
      for (const node of [...c.list.children]) if (node !== c.starters) node.remove();
      hidden(c.starters, false);
    }
    A.messages = 0;
    A.seq = 0;
    A.synced = new Set();
    A.running = false;
    showRunning();
    loadStatus();
  }

  function setPanelOpen(open) {
    A.open = open;
    document.body.classList.toggle('agent-open', open);
    $('agent-toggle').setAttribute('aria-pressed', String(open));
    store(OPEN_STORE, open ? '1' : '0');
    if (open) {
      drawPanel();
      loadStatus();
    } else {
      stopPolling();
    }
  }

  function setWidth(width) {
    const w = Math.max(300, Math.min(800, Math.round(width)));
    document.documentElement.style.setProperty('--agent-w', w + 'px');
    store(WIDTH_STORE, String(w));
    $('divider').setAttribute('aria-valuenow', String(w));
    return w;
  }

  function wirePanel() {
    const saved = Number(stored(WIDTH_STORE));
    const width = saved >= 300 && saved <= 800 ? saved : 390;
    document.documentElement.style.setProperty('--agent-w', width + 'px');
    const divider = $('divider');
    divider.setAttribute('aria-valuemin', '300');
    divider.setAttribute('aria-valuemax', '800');
    divider.setAttribute('aria-valuenow', String(width));
    let current = width;
    divider.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      divider.setPointerCapture(e.pointerId);
      document.body.classList.add('dragging');
      const move = (m) => {
        current = setWidth(window.innerWidth - m.clientX);
      };
      const up = () => {
        divider.removeEventListener('pointermove', move);
        divider.removeEventListener('pointerup', up);
        divider.removeEventListener('pointercancel', up);
        document.body.classList.remove('dragging');
      };
      divider.addEventListener('pointermove', move);
      divider.addEventListener('pointerup', up);
      divider.addEventListener('pointercancel', up);
    });
    divider.addEventListener('keydown', (e) => {
      if (e.key === 'ArrowLeft') current = setWidth(current + 30);
      else if (e.key === 'ArrowRight') current = setWidth(current - 30);
      else return;
      e.preventDefault();
    });
    $('agent-toggle').addEventListener('click', () => setPanelOpen(!A.open));
    const choice = stored(OPEN_STORE);
    A.open = choice === null ? window.innerWidth > 1100 : choice === '1';
    document.body.classList.toggle('agent-open', A.open);
    $('agent-toggle').setAttribute('aria-pressed', String(A.open));
  }

  // ---------------------------------------------------------------- start

  async function start() {
    wireShell();
    wirePanel();
    key = readKey();
    const main = $('main');
    if (!key) {
      setConnection('lost');
      main.append(el('div', 'notice-box', '', el('h1', 'view-title', 'Tarvik Studio'),
          el('p', '', 'Falta la llave de Studio en la dirección. Abrí Studio desde el juego (/studio) o con «vexal studio».')));
      drawPanelIdle();
      return;
    }
    main.append(el('p', 'loading', 'Conectando con el servidor…'));
    let hello;
    try {
      hello = await call('hello');
    } catch (e) {
      clear(main).append(el('div', 'notice-box', '', el('p', 'error-line', 'No se pudo conectar: ' + e.message),
          button('Reintentar', 'btn primary', () => location.reload())));
      drawPanelIdle();
      return;
    }
    S.hello = hello;
    fillChips(hello);
    await loadLists();
    showHome();
    if (A.open) loadStatus();
  }

  // Without a connection the panel only says so.
  function drawPanelIdle() {
    const panel = clear($('agent'));
    panel.append(panelHead('sin conexión', 'off'), el('p', 'agent-wait', 'Sin conexión con Studio.'));
  }

  start();
})();
