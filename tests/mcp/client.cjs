// The outside assistant program's side of the tool bridge, played by the MCP client SDK: it
// starts the relay from nothing but the `command`, `args` and `env` of the mcp.json that a real
// host wrote, and checks what the studio's tools look like through it.
//
//   node client.cjs MCP_JSON        (TARVIK_NPM: the folder whose node_modules hold the SDK)
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { createRequire } = require("node:module");

const sdk = createRequire(path.join(process.env.TARVIK_NPM, "package.json"));
const { Client } = sdk("@modelcontextprotocol/sdk/client/index.js");
const { StdioClientTransport } = sdk("@modelcontextprotocol/sdk/client/stdio.js");
const { EmptyResultSchema, McpError } = sdk("@modelcontextprotocol/sdk/types.js");

const server = JSON.parse(fs.readFileSync(process.argv[2], "utf8")).mcpServers.estudio;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function rejects(promise, code, message) {
  await assert.rejects(promise, (error) => {
    assert.ok(error instanceof McpError, String(error));
    assert.equal(error.code, code);
    assert.equal(error.message, `MCP error ${code}: ${message}`);
    return true;
  });
}

async function main() {
  const transport = new StdioClientTransport({
    command: server.command,
    args: server.args,
    env: server.env,
    stderr: "pipe",
  });
  let stderr = "";
  transport.stderr.on("data", (chunk) => (stderr += chunk));
  const client = new Client({ name: "prueba", version: "1" });
  await client.connect(transport);
  const relay = transport._process;

  assert.deepEqual(client.getServerVersion(), { name: "tarvik-estudio", version: "1" });
  assert.deepEqual(client.getServerCapabilities(), { tools: { listChanged: false } });
  assert.match(client.getInstructions(), /^Las herramientas del juego donde está el GM/);
  await client.ping();

  const { tools } = await client.listTools();
  assert.deepEqual(
    tools.map((tool) => tool.name),
    ["eco", "imagen", "falla", "espera", "paradas"],
  );
  assert.deepEqual(tools[0], {
    name: "eco",
    description: "repite lo que recibe",
    inputSchema: { required: ["texto"], type: "object", properties: {} },
  });
  assert.deepEqual(tools[1].inputSchema, { type: "object", properties: {} });

  assert.deepEqual(await client.callTool({ name: "eco", arguments: { texto: "¿acá?" } }), {
    content: [{ type: "text", text: '{"texto":"¿acá?"}' }],
    isError: false,
  });
  const shown = await client.callTool({ name: "imagen" });
  assert.equal(shown.isError, false);
  assert.deepEqual(shown.content[0], { type: "text", text: "el mapa" });
  assert.equal(shown.content[1].type, "image");
  assert.equal(shown.content[1].mimeType, "image/png");
  assert.deepEqual([...Buffer.from(shown.content[1].data, "base64")], [0x89, 0x50, 0x4e, 0x47, 0, 255]);
  assert.deepEqual(await client.callTool({ name: "falla", arguments: {} }), {
    content: [{ type: "text", text: "no hay mapa 9" }],
    isError: true,
  });

  // A cancel reaches the running tool: "paradas" counts the calls of "espera" that saw their stop.
  const abort = new AbortController();
  const waiting = client.callTool({ name: "espera" }, undefined, { signal: abort.signal });
  await sleep(200);
  abort.abort("ya no");
  await assert.rejects(waiting);
  let stopped = "0";
  for (let i = 0; i < 100 && stopped === "0"; i++) {
    stopped = (await client.callTool({ name: "paradas" })).content[0].text;
    if (stopped === "0") await sleep(50);
  }
  assert.equal(stopped, "1");

  await rejects(client.callTool({ name: "nada" }), -32602, "unknown tool: nada");
  await rejects(client.request({ method: "recursos/lista" }, EmptyResultSchema), -32601, "method not found: recursos/lista");

  // Closing ends the relay's input: it half-closes, the host ends the conversation, the relay exits.
  const started = Date.now();
  await client.close();
  assert.ok(Date.now() - started < 1500, "the relay had to be killed");
  assert.equal(relay.exitCode, 0);
  assert.equal(stderr, "");
  console.log("mcp: all checks passed");
}

main().catch((error) => {
  console.error(error && error.stack ? error.stack : String(error));
  process.exit(1);
});
