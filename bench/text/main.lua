-- The runner's text frame drawn by LOVE: the same 2,000-character
-- paragraph wrapped to 780 pixels at (10, 10) with printf every frame, in
-- DejaVu Sans at 16 pixels read from its file. Arguments: font file,
-- frames to time. Prints "fps <value>" and quits.
local fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
local timed, warm = 600, 30
local font, text
local frame, started = 0, 0

local function paragraph()
    local sentence = "The quick brown fox jumps over the lazy dog. "
    local parts = {}
    local length = 0
    while length < 2000 do
        parts[#parts + 1] = sentence
        length = length + #sentence
    end
    return table.concat(parts):sub(1, 2000)
end

function love.load(args)
    fontFile = args[1] or fontFile
    timed = tonumber(args[2]) or timed
    local file = assert(io.open(fontFile, "rb"))
    local bytes = file:read("*a")
    file:close()
    font = love.graphics.newFont(love.filesystem.newFileData(bytes, "face.ttf"), 16)
    text = paragraph()
end

function love.update()
    frame = frame + 1
    if frame == warm then
        started = love.timer.getTime()
    elseif frame == warm + timed then
        io.write(string.format("fps %.2f\n", timed / (love.timer.getTime() - started)))
        io.flush()
        love.event.quit()
    end
end

function love.draw()
    love.graphics.setColor(1, 1, 1, 1)
    love.graphics.printf(text, font, 10, 10, 780)
end
