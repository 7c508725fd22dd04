// Both sides of a comparison measured in turns: the machine (2 shared cores) drifts during a
// run, and alternating which side goes first keeps that drift from favouring either.

// `measureSide(side, { warmUp })` measures one side once and returns its figure. One
// unmeasured round of each side comes first (warmUp: true), so that the browser's first-use
// costs hit neither. Returns every round's figures per side: { [ours]: [...], [floor]: [...] }.
export async function measureAlternately(rounds, [ours, floor], measureSide) {
  await measureSide(floor, { warmUp: true });
  await measureSide(ours, { warmUp: true });
  const figures = { [ours]: [], [floor]: [] };
  for (let round = 0; round < rounds; round += 1) {
    const order = round % 2 === 0 ? [ours, floor] : [floor, ours];
    for (const side of order) figures[side].push(await measureSide(side, { warmUp: false }));
  }
  return figures;
}
