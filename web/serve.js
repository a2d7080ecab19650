// SPDX-License-Identifier: GPL-3.0-or-later
// A static file server for the built page (scripts/web.sh and the browser test): the folder's
// files, nothing else, on localhost. Any other static server serves the page as well.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const Types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.txt': 'text/plain; charset=utf-8', '.bmp': 'image/bmp',
};

function serve(root, port, host) {
  const base = path.resolve(root);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const file = path.join(base, decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname));
    if (!file.startsWith(base + path.sep)) { res.writeHead(403); res.end(); return; }
    fs.readFile(file, (error, data) => {
      if (error) { res.writeHead(404); res.end('not found'); return; }
      res.writeHead(200, { 'Content-Type': Types[path.extname(file).toLowerCase()] || 'application/octet-stream',
                           'Cache-Control': 'no-cache' });
      res.end(data);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host || '127.0.0.1', () => resolve(server));
  });
}

module.exports = { serve };

if (require.main === module) {
  const root = process.argv[2] || path.join(__dirname, '..', 'build-web');
  const port = Number(process.env.PORT || 8080);
  serve(root, port).then(() => console.log('Quintavelorn: http://localhost:' + port + '/  (Ctrl+C ends)'),
    (e) => { console.error('serve: ' + e.message); process.exit(1); });
}
