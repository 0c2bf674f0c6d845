#!/usr/bin/env node
// A stand-in for the outside assistant program, for tests: tests put a launcher of it first on
// the search path under the program's name.
//
//   claude --version | claude auth status --json | claude setup-token
//   claude -p --output-format stream-json --verbose --permission-mode dontAsk --strict-mcp-config
//          [--mcp-config FILE] --allowedTools LIST --disallowedTools LIST --setting-sources project
//          --append-system-prompt TEXT [--resume ID]          (the request on standard input)
//
// A run talks to the model stand-in at ASSISTANT_MODEL_URL (model.mjs), streaming its replies
// unless ASSISTANT_WHOLE is set; it starts the game tools' relay from the --mcp-config file as an
// MCP client, offers the allowed file tools and the relay's tools as mcp__estudio__NAME, runs the
// model's tool uses (file tools only inside the current folder, never on a disallowed pattern)
// and prints one JSON line per event. Conversations are kept in ASSISTANT_STATE for --resume.
// ASSISTANT_LOGGED_IN makes the login check say yes.
import crypto from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";

const here = path.dirname(new URL(import.meta.url).pathname);
// Long-lived tokens start with this.
const TOKEN_PREFIX = "sk-ant-";
const sdkFolder = process.env.TARVIK_NPM ?? path.join(here, "..", "..", "deps", "npm");
const sdk = createRequire(path.join(sdkFolder, "package.json"));

const out = (record) => process.stdout.write(JSON.stringify(record) + "\n");
const fail = (text, code = 1) => {
  process.stderr.write(text + "\n");
  process.exit(code);
};

const argv = process.argv.slice(2);
if (argv.length === 1 && argv[0] === "--version") {
  process.stdout.write("0.9.3 (Claude Code)\n");
  process.exit(0);
}
if (argv.join(" ") === "auth status --json") {
  out({ loggedIn: Boolean(process.env.ASSISTANT_LOGGED_IN), authMethod: "none" });
  process.exit(0);
}
if (argv.length === 1 && argv[0] === "setup-token") {
  process.stdout.write(`${TOKEN_PREFIX}oat01-${crypto.randomBytes(24).toString("base64url")}\n`);
  process.exit(0);
}

// Exactly these flags, in this order; the bracketed ones may be missing.
const FLAGS = [
  ["-p"],
  ["--output-format", "stream-json"],
  ["--verbose"],
  ["--permission-mode", "dontAsk"],
  ["--strict-mcp-config"],
  ["--mcp-config", null, "optional"],
  ["--allowedTools", null],
  ["--disallowedTools", null],
  ["--setting-sources", "project"],
  ["--append-system-prompt", null],
  ["--resume", null, "optional"],
];
const options = {};
{
  let at = 0;
  for (const [flag, fixed, optional] of FLAGS) {
    if (argv[at] !== flag) {
      if (optional) continue;
      fail(`error: expected ${flag} at argument ${at + 1}, got ${argv[at] ?? "nothing"}`, 2);
    }
    if (fixed === undefined) {
      options[flag] = true;
      at += 1;
      continue;
    }
    const value = argv[at + 1];
    if (value === undefined || (fixed !== null && value !== fixed)) fail(`error: bad value for ${flag}`, 2);
    options[flag] = value;
    at += 2;
  }
  if (at !== argv.length) fail(`error: unknown option ${argv[at]}`, 2);
}

const list = (text) => text.split(",").filter(Boolean);
const allowed = list(options["--allowedTools"]);
const disallowed = list(options["--disallowedTools"]);
const folder = process.cwd();

// "Edit(./.claude/**)" → tool Edit, path pattern.
function rule(text) {
  const match = /^([A-Za-z_*]+)(?:\((.*)\))?$/.exec(text);
  if (!match) return { tool: text };
  const glob = match[2];
  if (glob === undefined) return { tool: match[1] };
  const pattern = glob
    .replace(/^\.\//, "")
    .replace(/[.+^${}()|[\]\\]/g, "\\$&")
    .replace(/\*\*/g, "\u0000")
    .replace(/\*/g, "[^/]*")
    .replace(/\u0000/g, ".*");
  return { tool: match[1], path: new RegExp(`^${pattern}$`) };
}
const allowRules = allowed.map(rule);
const denyRules = disallowed.map(rule);
const matches = (r, tool, relative) =>
  (r.tool === tool || (r.tool.endsWith("*") && tool.startsWith(r.tool.slice(0, -1)))) &&
  (!r.path || (relative !== undefined && r.path.test(relative)));

function permitted(tool, relative) {
  if (denyRules.some((r) => matches(r, tool, relative))) return false;
  return allowRules.some((r) => matches(r, tool, relative));
}

// A path of the tool's input, made relative to the folder; undefined when it leaves it.
function inside(given) {
  const full = path.resolve(folder, given ?? ".");
  const relative = path.relative(folder, full);
  if (relative.startsWith("..") || path.isAbsolute(relative)) return undefined;
  return { full, relative: relative === "" ? "." : relative.split(path.sep).join("/") };
}

function walk(dir, found = []) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1))) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) walk(full, found);
    else if (entry.isFile()) found.push(path.relative(folder, full).split(path.sep).join("/"));
  }
  return found;
}

const FILE_TOOLS = {
  Read: {
    schema: { type: "object", properties: { file_path: { type: "string" } }, required: ["file_path"] },
    run: (input, at) => fs.readFileSync(at.full, "utf8"),
  },
  Edit: {
    schema: {
      type: "object",
      properties: { file_path: { type: "string" }, old_string: { type: "string" }, new_string: { type: "string" } },
      required: ["file_path", "old_string", "new_string"],
    },
    run: (input, at) => {
      const before = fs.existsSync(at.full) ? fs.readFileSync(at.full, "utf8") : "";
      if (input.old_string === "") {
        fs.mkdirSync(path.dirname(at.full), { recursive: true });
        fs.writeFileSync(at.full, input.new_string);
        return `escribí ${at.relative}`;
      }
      if (!before.includes(input.old_string)) throw new Error(`no está el texto en ${at.relative}`);
      fs.writeFileSync(at.full, before.replace(input.old_string, input.new_string));
      return `cambié ${at.relative}`;
    },
  },
  Glob: {
    schema: { type: "object", properties: { pattern: { type: "string" } }, required: ["pattern"] },
    run: (input) => {
      const r = rule(`Glob(${input.pattern})`);
      return walk(folder).filter((f) => r.path.test(f)).join("\n");
    },
  },
  Grep: {
    schema: { type: "object", properties: { pattern: { type: "string" }, path: { type: "string" } }, required: ["pattern"] },
    run: (input, at) => {
      const re = new RegExp(input.pattern);
      const files = fs.statSync(at.full).isDirectory() ? walk(at.full).map((f) => path.join(folder, f)) : [at.full];
      const lines = [];
      for (const file of files) {
        fs.readFileSync(file, "utf8").split("\n").forEach((line, n) => {
          if (re.test(line)) lines.push(`${path.relative(folder, file)}:${n + 1}:${line}`);
        });
      }
      return lines.join("\n");
    },
  },
  TodoWrite: {
    schema: { type: "object", properties: { todos: { type: "array" } } },
    run: () => "anotado",
  },
};

async function connectTools() {
  if (!options["--mcp-config"]) return { client: null, tools: [] };
  const server = JSON.parse(fs.readFileSync(options["--mcp-config"], "utf8")).mcpServers.estudio;
  const { Client } = sdk("@modelcontextprotocol/sdk/client/index.js");
  const { StdioClientTransport } = sdk("@modelcontextprotocol/sdk/client/stdio.js");
  const transport = new StdioClientTransport({ command: server.command, args: server.args, env: server.env });
  const client = new Client({ name: "asistente-de-prueba", version: "1" });
  await client.connect(transport);
  const { tools } = await client.listTools();
  return { client, tools };
}

async function ask(request) {
  const url = process.env.ASSISTANT_MODEL_URL;
  if (!url) throw new Error("no model address: set ASSISTANT_MODEL_URL");
  const headers = { "content-type": "application/json" };
  if (process.env.CLAUDE_CODE_OAUTH_TOKEN) headers.authorization = `Bearer ${process.env.CLAUDE_CODE_OAUTH_TOKEN}`;
  const stream = !process.env.ASSISTANT_WHOLE;
  const res = await fetch(`${url}/v1/messages`, { method: "POST", headers, body: JSON.stringify({ ...request, stream }) });
  if (!res.ok) throw new Error(`model service: ${res.status} ${await res.text()}`);
  if (!stream) return res.json();
  const message = { content: [] };
  const partial = {};
  for (const chunk of (await res.text()).split("\n\n")) {
    const data = chunk.split("\n").find((l) => l.startsWith("data: "));
    if (!data) continue;
    const event = JSON.parse(data.slice(6));
    if (event.type === "message_start") Object.assign(message, event.message, { content: [] });
    if (event.type === "content_block_start") {
      message.content[event.index] = { ...event.content_block };
      partial[event.index] = "";
    }
    if (event.type === "content_block_delta") {
      if (event.delta.type === "text_delta") message.content[event.index].text += event.delta.text;
      else partial[event.index] += event.delta.partial_json;
    }
    if (event.type === "content_block_stop" && message.content[event.index].type === "tool_use") {
      message.content[event.index].input = JSON.parse(partial[event.index] || "{}");
    }
    if (event.type === "message_delta") {
      message.stop_reason = event.delta.stop_reason;
      message.usage = { ...message.usage, ...event.usage };
    }
  }
  return message;
}

async function main() {
  const started = Date.now();
  const prompt = fs.readFileSync(0, "utf8");
  const state = process.env.ASSISTANT_STATE ?? path.join(os.homedir(), ".asistente-de-prueba");
  fs.mkdirSync(state, { recursive: true });
  const session = options["--resume"] ?? crypto.randomUUID();
  const saved = path.join(state, `${session.replace(/[^A-Za-z0-9-]/g, "_")}.json`);
  let messages = [];
  if (options["--resume"]) {
    if (!fs.existsSync(saved)) fail(`No conversation found with session ID: ${session}`);
    messages = JSON.parse(fs.readFileSync(saved, "utf8"));
  }
  messages.push({ role: "user", content: prompt });

  const { client, tools: gameTools } = await connectTools();
  const tools = [];
  for (const [name, tool] of Object.entries(FILE_TOOLS)) {
    if (permitted(name, "x")) tools.push({ name, input_schema: tool.schema });
  }
  for (const tool of gameTools) {
    const name = `mcp__estudio__${tool.name}`;
    if (permitted(name)) tools.push({ name, description: tool.description, input_schema: tool.inputSchema });
  }
  out({ type: "system", subtype: "init", session_id: session, cwd: folder, tools: tools.map((t) => t.name) });

  const system = `Sos un asistente de prueba.\n\n${options["--append-system-prompt"]}`;
  let turns = 0;
  let last = "";
  let cost = 0;
  for (; turns < 20; ) {
    turns++;
    const message = await ask({ model: "modelo-de-prueba", max_tokens: 4096, system, messages, tools });
    cost += ((message.usage?.input_tokens ?? 0) * 3 + (message.usage?.output_tokens ?? 0) * 15) / 1e6;
    messages.push({ role: "assistant", content: message.content });
    out({ type: "assistant", message: { role: "assistant", content: message.content }, session_id: session });
    for (const block of message.content) if (block.type === "text") last = block.text;
    const uses = message.content.filter((b) => b.type === "tool_use");
    if (message.stop_reason !== "tool_use" || uses.length === 0) break;
    const results = [];
    for (const use of uses) {
      results.push({ type: "tool_result", tool_use_id: use.id, ...(await run(use, client)) });
    }
    messages.push({ role: "user", content: results });
    out({ type: "user", message: { role: "user", content: results }, session_id: session });
  }
  fs.writeFileSync(saved, JSON.stringify(messages));
  if (client) await client.close();
  out({
    type: "result",
    subtype: "success",
    is_error: false,
    num_turns: turns,
    duration_ms: Date.now() - started,
    total_cost_usd: cost,
    result: last,
    session_id: session,
  });
}

async function run(use, client) {
  try {
    if (use.name.startsWith("mcp__estudio__")) {
      if (!client || !permitted(use.name)) return { content: `${use.name} no está permitido`, is_error: true };
      const answer = await client.callTool({ name: use.name.slice("mcp__estudio__".length), arguments: use.input });
      return { content: answer.content, is_error: Boolean(answer.isError) };
    }
    const tool = FILE_TOOLS[use.name];
    if (!tool) return { content: `${use.name} no está permitido`, is_error: true };
    const at = inside(use.input.file_path ?? use.input.path);
    if (!at) return { content: "ese archivo está fuera de la carpeta", is_error: true };
    if (!permitted(use.name, at.relative)) return { content: `${use.name} no está permitido en ${at.relative}`, is_error: true };
    return { content: tool.run(use.input, at) };
  } catch (error) {
    return { content: String(error.message ?? error), is_error: true };
  }
}

main().catch((error) => fail(String(error.stack ?? error)));
