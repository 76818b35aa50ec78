// Reads the PNG files the native game writes (8-bit RGB or RGBA, not interlaced) into RGBA.
import zlib from "node:zlib";

export function read_png(bytes) {
  const buffer = Buffer.from(bytes);
  if (buffer.readUInt32BE(0) !== 0x89504e47) throw new Error("not a PNG file");
  let offset = 8, width = 0, height = 0, type = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const kind = buffer.toString("latin1", offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (kind === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      type = body[9];
      if (body[8] !== 8 || (type !== 2 && type !== 6) || body[12] !== 0)
        throw new Error("only 8-bit RGB or RGBA PNG files without interlace");
    } else if (kind === "IDAT") {
      data.push(body);
    }
    offset += 12 + length;
  }
  const channels = type === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += a;
      else if (filter === 2) value += b;
      else if (filter === 3) value += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        value += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * stride + x] = value & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    rgba[i * 4] = rows[i * channels];
    rgba[i * 4 + 1] = rows[i * channels + 1];
    rgba[i * 4 + 2] = rows[i * channels + 2];
    rgba[i * 4 + 3] = channels === 4 ? rows[i * channels + 3] : 255;
  }
  return { width, height, rgba };
}

// `picture` with every pixel repeated `scale` times across and down.
export function enlarge(picture, scale) {
  const width = picture.width * scale, height = picture.height * scale;
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x)
      picture.rgba.copy(rgba, (y * width + x) * 4,
        ((Math.floor(y / scale) * picture.width) + Math.floor(x / scale)) * 4,
        ((Math.floor(y / scale) * picture.width) + Math.floor(x / scale)) * 4 + 4);
  return { width, height, rgba };
}

// How many pixels differ, and where the first one is.
export function compare(a, b) {
  if (a.width !== b.width || a.height !== b.height)
    return { differ: -1, first: `${a.width} x ${a.height} against ${b.width} x ${b.height}` };
  let differ = 0, first = null;
  for (let i = 0; i < a.width * a.height; ++i) {
    if (a.rgba.readUInt32BE(i * 4) !== b.rgba.readUInt32BE(i * 4)) {
      if (first === null) first = `(${i % a.width}, ${Math.floor(i / a.width)})`;
      ++differ;
    }
  }
  return { differ, first };
}
