#!/usr/bin/env node
// A small script: the parser keeps the hashbang, comments and tokens.
import { readFile } from "node:fs/promises";

const greet = (name = "world") => `Hello, ${name}!`;

export async function main(args) {
  for (const file of args) {
    const text = await readFile(file, "utf8");
    console.log(greet(file), text.length);
  }
  return args.length > 0 ? 0 : 1;
}

let broken = (1 + ;
