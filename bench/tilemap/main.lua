-- The tilemap scene drawn by LOVE: a SpriteBatch of one quad per cell of a
-- 320 x 180 map of 16 x 16 tiles (the same cells as the runner's room,
-- bench/tilemap/run.py), drawn each frame one pixel further left through a
-- 1,280 x 720 window. Arguments: frames to time. Prints "fps <value>".
local columns, rows, size, tiles = 320, 180, 16, 8
local timed, warm = 600, 30
local batch
local frame, started = 0, 0

-- The cell words of run.py: index 1 + (x * 7 + y * 3) mod 8, every fifth
-- cell mirrored.
local function cell(x, y)
    return 1 + (x * 7 + y * 3) % tiles, (x + y) % 5 == 0
end

function love.load(args)
    timed = tonumber(args[1]) or timed
    love.graphics.setDefaultFilter("nearest", "nearest")
    local data = love.image.newImageData(size * (tiles + 1), size)
    for t = 0, tiles do
        for y = 0, size - 1 do
            for x = 0, size - 1 do
                local shade = t / tiles
                data:setPixel(t * size + x, y, shade, x / size, y / size, 1)
            end
        end
    end
    local image = love.graphics.newImage(data)
    local quads = {}
    for t = 0, tiles do
        quads[t] = love.graphics.newQuad(t * size, 0, size, size, image:getDimensions())
    end
    batch = love.graphics.newSpriteBatch(image, columns * rows, "static")
    for y = 0, rows - 1 do
        for x = 0, columns - 1 do
            local t, mirrored = cell(x, y)
            if mirrored then
                batch:add(quads[t], (x + 1) * size, y * size, 0, -1, 1)
            else
                batch:add(quads[t], x * size, y * size)
            end
        end
    end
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
    love.graphics.draw(batch, -frame, 0)
end
