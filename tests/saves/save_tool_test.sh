#!/usr/bin/env bash
# burrak-sim's save tool and the game agree both ways: a file the game wrote decodes, and encodes
# back to the same bytes; a file the tool made (pretty JSON, Base64 broken into lines) continues.
set -euo pipefail
sim="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf '0.1 set Money 321\n0.2 save wait\n' > "$dir/save.script"
"$sim" play --new --data-dir "$dir/data" --seconds 0.5 --script "$dir/save.script" > /dev/null
file="$dir/data/BurrakData/CharacterData.txt"
json=$("$sim" save decode "$file")
case "$json" in *'"Money":321'*) ;; *) echo "decoded: $json"; exit 1 ;; esac
printf '%s\n' "$json" | "$sim" save encode - | tr -d '\n' > "$dir/again.txt"
cmp "$dir/again.txt" "$file"
# The tool's own file: JSON with spaces and line breaks, its Base64 wrapped at 64 columns.
printf '{\n  "ShovelLevel": 2, "InventroyLevel": 1, "BatteryLevel": 1, "JetPackLevel": 1,\n  "CurrentBattery": 60, "CurrentHP": 90, "Money": 4242, "DynamiteCount": 1, "LampCount": 0\n}\n' \
  | "$sim" save encode - | fold -w 64 > "$file"
"$sim" save decode "$file" | grep -q '"Money": 4242'
rm -f "$dir/data/BurrakData/SaveManifest.json"  # a folder another tool wrote has no manifest
state=$("$sim" play --continue --data-dir "$dir/data" --seconds 0.1 | tail -1)
case "$state" in *'"Money":4242'*'"ShovelLevel":2'*) ;; *) echo "continued: $state"; exit 1 ;; esac
echo "the save tool and the game agree"
